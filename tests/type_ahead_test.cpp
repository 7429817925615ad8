/*
 * Checks the key buffer as a bounded first-in, first-out queue: order holds while its positions
 * wrap round, and a full buffer refuses new keys.
 */
#include "web/type_ahead.hpp"

#include <gtest/gtest.h>

namespace calcola {
namespace {

KeyEvent key(int n) { return KeyEvent::character(static_cast<std::uint8_t>(n % 256)); }

TEST(TypeAhead, KeysComeOutOldestFirstAcrossTheEndOfItsRoom) {
    TypeAhead buffer;
    // Past the end of the ring several times, a few keys in flight.
    int next_in = 0;
    int next_out = 0;
    while (next_in < 5) ASSERT_TRUE(buffer.push(key(next_in++)));
    // Each round pushes one key and pops one, so five stay in flight while the positions pass the
    // end of the ring three times.
    for (int round = 0; round < 3 * static_cast<int>(TypeAhead::capacity); ++round) {
        ASSERT_TRUE(buffer.push(key(next_in++)));
        ASSERT_EQ(buffer.pop(), key(next_out++));
    }
    while (std::optional<KeyEvent> k = buffer.pop()) ASSERT_EQ(*k, key(next_out++));
    EXPECT_EQ(next_out, next_in);
    EXPECT_TRUE(buffer.empty());
}

TEST(TypeAhead, AFullBufferDropsTheNewestKey) {
    TypeAhead buffer;
    for (std::size_t i = 0; i < TypeAhead::capacity; ++i) ASSERT_TRUE(buffer.push(key(static_cast<int>(i))));
    EXPECT_FALSE(buffer.push(KeyEvent::ctrl_break()));
    EXPECT_EQ(buffer.size(), TypeAhead::capacity);
    // The refused key displaced nothing: the oldest is still first, and taking it makes room for
    // one more.
    EXPECT_EQ(buffer.pop(), key(0));
    EXPECT_TRUE(buffer.push(KeyEvent::ctrl_break()));
    buffer.clear();
    EXPECT_EQ(buffer.pop(), std::nullopt);
}

}  // namespace
}  // namespace calcola
