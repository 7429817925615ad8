#include "calculator/digit_display.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calculator/calculator.hpp"
#include "calculator/digit_display.hpp"
#include "console/double_array.hpp"
#include "console/runtime.hpp"
#include "key_script.hpp"
#include "scripted/scripted_host.hpp"
#include "scripted/scripted_workers.hpp"

namespace calcola {
namespace {

const std::string page_message = "per vedere il successivo gruppo di cifre premere tasto Invio";

// The digits of a redirected run, cut at every page stop: the groups shown
// between two stops, each a run of seven digits.
std::vector<std::vector<std::string>> pages_of(const std::string& output) {
    const std::size_t start = output.find("  e = 2.");
    const std::size_t end = output.find("N\xF8 DI DECIMALI");
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    std::string digits = output.substr(start + 8, end - start - 8);
    std::vector<std::vector<std::string>> pages(1);
    for (std::size_t at = 0;;) {
        const std::size_t stop = digits.find(page_message, at);
        std::istringstream words(digits.substr(at, stop == std::string::npos ? std::string::npos : stop - at));
        for (std::string word; words >> word;) pages.back().push_back(word);
        if (stop == std::string::npos) break;
        pages.emplace_back();
        at = stop + page_message.size();
    }
    return pages;
}

std::string paged_run(const std::string& request, std::size_t keys) {
    ScriptedHost host(false, false);
    host.feed_input(request + "\r123\r" + std::string(keys, 'k'));
    ScriptedCompute compute;
    EXPECT_EQ(run_program(host, compute), 0);
    return host.output();
}

// Pause p follows the group of index 350 p: the first page holds the groups
// 2 .. 350, every later one 350 groups, the last what remains up to M - 1.
TEST(DigitDisplay, PagedDisplayStopsAtEveryMultipleOf350) {
    struct Case {
        std::string request;
        std::size_t group_count;  // M
        std::size_t pauses;
    };
    for (const Case& c : {Case{"49999", 7145, 20}, Case{"4893", 701, 2}, Case{"4894", 702, 2}, Case{"2501", 360, 1}}) {
        SCOPED_TRACE(c.request);
        const auto pages = pages_of(paged_run(c.request, c.pauses));
        ASSERT_EQ(pages.size(), c.pauses + 1);
        std::size_t last_index = 1;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::size_t stop = p < c.pauses ? 350 * (p + 1) : c.group_count - 1;
            EXPECT_EQ(pages[p].size(), stop - last_index) << "page " << p;
            last_index = stop;
            for (const std::string& group : pages[p]) {
                ASSERT_EQ(group.size(), 7u) << "page " << p;
                ASSERT_EQ(group.find_first_not_of("0123456789"), std::string::npos) << group;
            }
        }
    }
}

// Each group shown after the first as seven digits, zeros in front, from the
// smallest group to the largest; values that no evaluation leaves (a
// fraction, a negative value, 10^7) as their number text past the sign
// position, filled on the left as far as seven characters.
TEST(DigitDisplay, GroupTexts) {
    struct Case {
        double group;
        std::string text;
    };
    const Case cases[] = {
        {0, "0000000"},       {7, "0000007"},    {45, "0000045"}, {936999, "0936999"},    {1000000, "1000000"},
        {9999999, "9999999"}, {12.5, "00012.5"}, {-3, "0000003"}, {10000000, "10000000"}, {0.25, "0000.25"},
    };
    for (const Case& c : cases) {
        ScriptedHost host(false, false);
        Runtime runtime(host);
        CStorage<double> block = allocate_zeroed<double>(5);
        block[2] = 7182818;
        block[3] = c.group;
        DoubleArray digits(std::move(block), 0, 5);
        display_digits(runtime, digits, 4, "");
        EXPECT_EQ(host.output(), "  e = 2. 7182818 " + c.text + " ") << c.group;
    }
}

TEST(WaitForKey, TakesOneKeyAndPassesOverTheBreakKey) {
    ScriptedHost host(true, true);
    host.type({KeyEvent::ctrl_break()});
    host.type(test_support::text("k"));
    host.type(test_support::text("z"));
    Runtime runtime(host);
    wait_for_key(runtime);
    wait_for_key(runtime);
    EXPECT_THROW(wait_for_key(runtime), ScriptedHost::ScriptExhausted) << "k and z were one key each";
}

TEST(WaitForKey, EndOfRedirectedInputEndsTheProgramNormally) {
    ScriptedHost host(false, false);
    host.feed_input("k");
    Runtime runtime(host);
    wait_for_key(runtime);
    try {
        wait_for_key(runtime);
        FAIL() << "the end of standard input ends the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 0);
    }
    EXPECT_EQ(host.output(), "") << "as the normal end does: nothing printed";
}

}  // namespace
}  // namespace calcola
