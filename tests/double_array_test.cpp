/*
 * Checks the creation of an array of doubles from its bounds: the size limits, the zeroed elements
 * and the error for refused storage.
 */
#include "console/double_array.hpp"

#include <gtest/gtest.h>

#include "console/error_messages.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

TEST(CreateArray, BoundsSizeAndStorage) {
    struct Case {
        const char* property;
        int upper;
        int error;
        int element_count;
    };
    // The count is upper - lower + 1 with a lower bound of 0, so 8191 gives 8192 elements of 8
    // bytes, exactly 65,536, and 8192 goes one element past that.
    const Case cases[] = {
        {"the largest digit array", 7146, 0, 7147},
        {"a single element", 0, 0, 1},
        {"8,192 doubles fill 65,536 bytes", 8191, 0, 8192},
        {"8,193 doubles pass the block limit", 8192, error_code::subscript_out_of_range, 0},
        {"an upper bound below the lower", -1, error_code::subscript_out_of_range, 0},
    };
    for (const Case& c : cases) {
        ScriptedHost host(true, true);
        ArrayCreation creation = create_array(host, c.upper, 0);
        EXPECT_EQ(creation.error, c.error) << c.property;
        // A failed creation is judged by its error alone; the checks below need an array.
        if (c.error != 0) continue;
        DoubleArray& array = creation.array;
        EXPECT_EQ(array.element_count(), c.element_count) << c.property;
        for (const double element : array.elements()) ASSERT_EQ(element, 0.0) << c.property;
        EXPECT_TRUE(array.contains(c.upper));
        EXPECT_FALSE(array.contains(c.upper + 1));
        EXPECT_FALSE(array.contains(-1));
    }
}

TEST(CreateArray, StorageRefusedByTheHostIsOutOfMemory) {
    ScriptedHost host(true, true);
    host.refuse_storage();
    // The bounds are valid here, so the error can come from the storage alone.
    EXPECT_EQ(create_array(host, 10, 0).error, error_code::out_of_memory);
}

}  // namespace
}  // namespace calcola
