/*
 * Checks how poll_key reports input, through a Runtime over a ScriptedHost that is given its keys
 * or bytes before the first poll. A text is a key or byte, an empty text means no key waits, and
 * nullopt means the input stream has ended.
 */
#include "console/keyboard.hpp"

#include <gtest/gtest.h>

#include "console/runtime.hpp"
#include "key_script.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

using namespace test_support;

TEST(PollKey, WaitingKeysAsTextsOldestFirst) {
    ScriptedHost host(true, true);
    host.type(text("a") + character(13) + character(27) + character(3) + f1 + up + extended(45) +
              Keys{KeyEvent::foreign_character(), KeyEvent::ctrl_break()});
    Runtime runtime(host);
    // A character is one byte, an extended key a zero byte and its code: 45 becomes 0x2d. The
    // explicit length 2 is needed, as a plain literal would end at its first zero.
    const std::string expected[] = {"a",
                                    "\r",
                                    "\x1b",
                                    "\x03",
                                    std::string("\0\x3b", 2),
                                    std::string("\0\x48", 2),
                                    std::string("\0\x2d", 2),
                                    std::string("\0\0", 2)};
    for (const std::string& key : expected) EXPECT_EQ(poll_key(runtime.keyboard), key);
    EXPECT_EQ(poll_key(runtime.keyboard), "") << "Ctrl+Break is passed over, and nothing else waits";
    EXPECT_EQ(poll_key(runtime.keyboard), "");
}

TEST(PollKey, InputStreamGivesEveryByteThenItsEnd) {
    ScriptedHost host(false, false);
    host.feed_input(std::string("\n\0", 2));
    Runtime runtime(host);
    EXPECT_EQ(poll_key(runtime.keyboard), "\n");
    // A zero byte from a stream stays a text of length one, distinct from the empty text.
    EXPECT_EQ(poll_key(runtime.keyboard), std::string(1, '\0'));
    EXPECT_EQ(poll_key(runtime.keyboard), std::nullopt) << "the end of standard input";
    EXPECT_EQ(host.output(), "");
}

}  // namespace
}  // namespace calcola
