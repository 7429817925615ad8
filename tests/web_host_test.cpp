#include "web/web_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/calculator.hpp"
#include "console/clock.hpp"
#include "parallel/compute_services.hpp"
#include "web/page_imports.hpp"

namespace calcola {
namespace {

// The page's script as the tests play it: what the host showed and asked
// for, and the keys pressed at each wait for a key or a pause.
struct FakePage {
    struct Shown {
        std::string text;
        int row, column, shape;
        int entry_row, entry_column;
    };
    struct Press {
        std::string key;
        std::string code;
        unsigned modifiers = 0;
    };
    struct Stalled {};  // a wait with no keys left to press: the run would hang

    WebHost* host = nullptr;
    std::vector<Shown> shown;
    std::vector<std::string> kept;  // the rows that left the screen's top, in order
    int keep_calls = 0;
    std::vector<int> key_waits;
    std::vector<int> sleeps;
    std::deque<std::vector<Press>> presses;  // one burst per wait
    std::string output;
    int bells = 0;
    int hundredths_of_day = 0;

    // Takes one burst per call; an empty burst is a wait that ends without a key. With no burst
    // left it throws, so a run that asks for too much input fails instead of hanging.
    void wait() {
        if (presses.empty()) throw Stalled{};
        for (const Press& press : presses.front()) host->press({press.key, press.code, press.modifiers});
        presses.pop_front();
    }
};

// The page functions have C signatures without a context argument, so they find the fake here.
FakePage* page = nullptr;

}  // namespace
}  // namespace calcola

extern "C" {
void calcola_page_show_screen(const char* text, std::size_t length, int row, int column, int shape, int entry_row,
                              int entry_column) {
    calcola::page->shown.push_back({std::string(text, length), row, column, shape, entry_row, entry_column});
}
void calcola_page_keep_rows(const char* text, std::size_t length) {
    std::istringstream rows(std::string(text, length));
    for (std::string row; std::getline(rows, row);) calcola::page->kept.push_back(row);
    ++calcola::page->keep_calls;
}
void calcola_page_wait_for_key(int milliseconds) {
    calcola::page->key_waits.push_back(milliseconds);
    calcola::page->wait();
}
void calcola_page_sleep(int milliseconds) {
    calcola::page->sleeps.push_back(milliseconds);
    calcola::page->wait();
}
void calcola_page_ring_bell() { ++calcola::page->bells; }
void calcola_page_write_output(const char* bytes, std::size_t length) { calcola::page->output.append(bytes, length); }
int calcola_page_hundredths_of_day() { return calcola::page->hundredths_of_day; }
void calcola_page_end_program(int exit_status) { throw calcola::ProgramEnd{exit_status}; }
}

namespace calcola {
namespace {

class WebHostTest : public ::testing::Test {
  protected:
    // The pointer is set after host is built and cleared before it is destroyed, so neither its
    // constructor nor its destructor may call a page function.
    WebHostTest() {
        page = &fake;
        fake.host = &host;
    }
    ~WebHostTest() override { page = nullptr; }

    // Keys typed, one burst: characters, a carriage return for Enter.
    static std::vector<FakePage::Press> typed(std::string_view text) {
        std::vector<FakePage::Press> burst;
        for (const char c : text) burst.push_back({c == '\r' ? "Enter" : std::string(1, c), "", 0});
        return burst;
    }

    // What the page holds after the run: the rows kept above the screen,
    // then the text window's 24 rows of the last screen shown.
    std::vector<std::string> page_rows() const {
        std::vector<std::string> rows = fake.kept;
        std::istringstream screen(fake.shown.back().text);
        std::string row;
        for (int i = 0; i < window_rows && std::getline(screen, row); ++i) rows.push_back(row);
        return rows;
    }

    FakePage fake;
    WebHost host;
};

TEST_F(WebHostTest, KeysWaitInOrderAndAWaitEndsAtAKeyPress) {
    EXPECT_TRUE(host.press({"a", "KeyA", 0}));
    EXPECT_TRUE(host.press({"F1", "F1", 0}));
    EXPECT_FALSE(host.press({"Shift", "ShiftLeft", key_modifier::shift})) << "no event: the browser keeps it";
    EXPECT_EQ(host.wait_key(), KeyEvent::character('a'));
    EXPECT_EQ(host.take_key(), KeyEvent::extended(key_code::f1));
    EXPECT_EQ(host.take_key(), std::nullopt);
    EXPECT_TRUE(fake.key_waits.empty()) << "no wait while keys are waiting";

    fake.presses = {{}, {{"Enter", "Enter", 0}}};  // a wait that ends without a key, then one with
    EXPECT_EQ(host.wait_key(), KeyEvent::character('\r'));
    // -1 asks for a wait without a time limit. The first wait brought no key, so wait_key() asked
    // again.
    EXPECT_EQ(fake.key_waits, (std::vector<int>{-1, -1}));
}

TEST_F(WebHostTest, IdleWaitsBrieflyOnlyWithoutKeys) {
    fake.presses = {{}};
    host.idle();
    EXPECT_EQ(fake.key_waits, std::vector<int>{100});
    host.press({"x", "KeyX", 0});
    host.idle();
    // Still the one wait from before: with a key in the queue idle() returns without asking the
    // page.
    EXPECT_EQ(fake.key_waits.size(), 1u);
}

TEST_F(WebHostTest, APauseKeepsTheKeysPressedMeanwhileUntilDiscarded) {
    fake.presses = {typed("yz")};
    host.pause(200);
    EXPECT_EQ(fake.sleeps, std::vector<int>{200});
    EXPECT_EQ(host.take_key(), KeyEvent::character('y'));
    // The "z" is still queued here; discarding removes it.
    host.discard_type_ahead();
    EXPECT_EQ(host.take_key(), std::nullopt);
}

TEST_F(WebHostTest, TheBellRingsAndOtherOutputIsPassedOn) {
    host.write_output("\a");
    host.write_output("ab\a\acd");
    // One bell from the first call and two from the second; the text around them is joined in
    // order.
    EXPECT_EQ(fake.bells, 3);
    EXPECT_EQ(fake.output, "abcd");
}

TEST_F(WebHostTest, TheTimeOfDayFromTheBrowsersClock) {
    struct Case {
        int hundredths;
        float seconds;
    };
    // 4,320,050 hundredths are 43200.5 seconds. 86399.99 has no exact float: near it floats lie
    // 1/128 apart, and the closest is 86399.9921875.
    const Case cases[] = {{0, 0.0f}, {4'320'050, 43200.5f}, {8'639'999, 86399.9921875f}};
    for (const Case& c : cases) {
        fake.hundredths_of_day = c.hundredths;
        EXPECT_EQ(clock_seconds(host), c.seconds) << c.hundredths;
    }
    // 10 hours are 3,600,000 hundredths and 20 minutes 120,000; the remaining 3,045 are 30 seconds
    // and 45 hundredths.
    fake.hundredths_of_day = 3'723'045;  // 10:20:30.45
    const TimeOfDay time = host.time_of_day();
    EXPECT_EQ((std::vector<int>{time.hours, time.minutes, time.seconds, time.hundredths}),
              (std::vector<int>{10, 20, 30, 45}));
}

TEST_F(WebHostTest, OneCoreAndTheConsoleForBothStreams) {
    OneLane one_lane;  // the page's compute services
    EXPECT_EQ(one_lane.processor_cores().allowed, 1u);
    EXPECT_EQ(one_lane.processor_cores().idle, 1u);
    EXPECT_TRUE(host.input_is_console());
    EXPECT_TRUE(host.output_is_console());
    EXPECT_EQ(host.read_input_byte(), std::nullopt);
}

// The whole program over the web host: the screen the page shows is the
// terminal's, row for row, and the cursor waits after the prompt.
TEST_F(WebHostTest, TheDialogueOf100ShowsTheTerminalsScreen) {
    fake.presses = {typed("100\r"), typed("x")};
    OneLane one_lane;
    EXPECT_EQ(run_program(host, one_lane), 0);

    const FakePage::Shown& last = fake.shown.back();
    std::ifstream file(std::string(CALCOLA_TESTS_DIR) + "/e2e/screens/request_100.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    std::string shown;
    std::istringstream rows(last.text);
    for (std::string row; std::getline(rows, row);) {
        row.erase(row.find_last_not_of(' ') + 1);
        if (row.starts_with("TEMPO DI CALCOLO: ")) row = "TEMPO DI CALCOLO: <T> sec.";
        shown += row + "\n";
    }
    EXPECT_EQ(shown, expected.str());
    EXPECT_EQ(last.shape, static_cast<int>(CursorShape::hidden));

    const auto at_prompt = std::find_if(fake.shown.begin(), fake.shown.end(), [](const FakePage::Shown& s) {
        return s.shape == static_cast<int>(CursorShape::underline);
    });
    ASSERT_NE(at_prompt, fake.shown.end());
    EXPECT_EQ(at_prompt->row, 4);
    EXPECT_EQ(at_prompt->column, 53);
    EXPECT_EQ((std::vector<int>{at_prompt->entry_row, at_prompt->entry_column}), (std::vector<int>{4, 53}))
        << "the entry begins where the cursor waits";
    EXPECT_EQ(last.entry_column, 0) << "no entry at the last wait";
    EXPECT_TRUE(fake.kept.empty()) << "nothing scrolled";
}

std::string without_blanks(std::string_view row) {
    std::string digits;
    for (const char c : row) {
        if (c != ' ') digits += c;
    }
    return digits;
}

// 49999 shown all at once scrolls 720 rows between two presents: each one
// reaches the page once, in order, before the screen that follows it.
TEST_F(WebHostTest, EveryRowThatScrollsOffReachesThePageOnceAndInOrder) {
    fake.presses = {typed("49999\r"), typed("\r"), typed("x")};
    OneLane one_lane;
    EXPECT_EQ(run_program(host, one_lane), 0);
    EXPECT_GT(fake.kept.size(), 700u);
    EXPECT_LT(fake.keep_calls, 20) << "the rows sent a few screens at a time, not one by one";
    for (const std::string& row : fake.kept) EXPECT_EQ(row.size(), 80u) << "80 glyphs, all one byte here";

    const std::vector<std::string> rows = page_rows();
    const auto first =
        std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.starts_with("  e = 2. "); });
    ASSERT_NE(first, rows.end());
    std::string decimals = without_blanks(first->substr(9));
    auto row = first + 1;
    for (; row != rows.end() && !row->starts_with("N"); ++row) decimals += without_blanks(*row);
    std::ifstream file(std::string(CALCOLA_TESTS_DIR) + "/e2e/e_decimals.txt");
    std::string expected;
    file >> expected;
    EXPECT_EQ(decimals, expected.substr(0, 50001));
    ASSERT_NE(row, rows.end());
    EXPECT_TRUE(row->starts_with("N\xC2\xB0 DI DECIMALI ESATTI DI e: 50001")) << *row;
}

// The line editor wraps a long entry without a row end of the console: the
// rows that its wrap at row 24 pushes off are found at the next present.
TEST_F(WebHostTest, RowsPushedOffByAWrappingEntryAreKeptToo) {
    // Seven refused entries take the prompt down to row 24; the eighth
    // entry is 60 characters long and wraps there.
    fake.presses.push_back(typed(std::string(7, 'a') + "\r"));
    for (int i = 0; i < 6; ++i) fake.presses.push_back(typed("a\r"));
    fake.presses.push_back(typed(std::string(60, '1')));
    fake.presses.push_back({{"c", "KeyC", key_modifier::ctrl}});
    fake.presses.push_back({});  // the pause before the key prompt
    fake.presses.push_back(typed("x"));
    OneLane one_lane;
    EXPECT_EQ(run_program(host, one_lane), 0);

    const std::vector<std::string> rows = page_rows();
    const auto count = [&rows](std::string_view text) {
        return std::count_if(rows.begin(), rows.end(),
                             [text](const std::string& row) { return row.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("NUMERO e ?"), 8) << "each prompt once";
    EXPECT_EQ(count("Redo from start"), 7);
    EXPECT_EQ(count("*Break*"), 1);
    EXPECT_FALSE(fake.kept.empty());
    EXPECT_NE(rows[1].find("NUMERO DI EULERO"), std::string::npos) << "the title first, after one empty row";
}

}  // namespace
}  // namespace calcola
