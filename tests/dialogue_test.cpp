/*
 * Runs the whole program against scripted hosts and compares what it shows, byte for byte, with
 * the expected Italian dialogue. A host built with true, true is driven by typed keys and judged
 * by its screen rows; one built with false, false takes its input as a stream and is judged by its
 * collected output. Input, clock readings and storage refusals must be set on the host before
 * run_program, which consumes them. The later tests cover elapsed time, the paged display, running
 * out of memory and refused requests.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "calculator/calculator.hpp"
#include "screen_text.hpp"
#include "scripted/scripted_host.hpp"
#include "scripted/scripted_workers.hpp"

namespace calcola {
namespace {

using test_support::row_text;

const std::string title = " ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------";
// The trailing space is part of the text: the tests append the typed request directly to it.
const std::string prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ? ";

TEST(Dialogue, RequestOf100OnTheConsoleScreen) {
    ScriptedHost host(true, true);
    host.type_text("100\r");
    host.type_text("x");
    ScriptedCompute compute;
    ASSERT_EQ(run_program(host, compute), 0);
    EXPECT_TRUE(host.handed_back());

    // Entry i is screen row i + 1. The digit rows hold 9 and 6 groups of seven, hence the 105
    // decimals reported for a request of 100.
    const std::vector<std::string> expected = {
        "",
        title,
        "",
        prompt + "100",
        "",
        "",
        "",
        "VALORE DEL NUMERO e con almeno 100 CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:",
        "",
        "  e = 2. 7182818 2845904 5235360 2874713 5266249 7757247 0936999 5957496 6967627",
        " 7240766 3035354 7594571 3821785 2516642 7427466",
        "",
        "N\xF8 DI DECIMALI ESATTI DI e: 105",
        "",
        "TEMPO DI CALCOLO: 0 sec.",
        std::string(70, '-'),
        "",
        " SE VUOI USCIRE PREMI IL TASTO Invio",
    };
    const Screen& screen = host.shown();
    // Rows past the 18 listed must be blank, so stray output lower down fails too.
    for (int row = 1; row <= screen_rows; ++row) {
        const std::string want = row <= static_cast<int>(expected.size()) ? expected[row - 1] : "";
        EXPECT_EQ(row_text(screen, row), want) << "row " << row;
    }
    EXPECT_EQ(screen.cursor_row(), 19);
    EXPECT_EQ(screen.column_counter(), 1);
    EXPECT_EQ(screen.cursor_shape(), CursorShape::hidden);
    EXPECT_EQ(host.output(), "") << "nothing but the bell reaches standard output in screen mode";
}

// The whole program on redirected streams, its standard output as text.
std::string stream_run(std::string_view input, std::vector<TimeOfDay> clock = {}) {
    ScriptedHost host(false, false);
    host.feed_input(input);
    host.set_clock(std::move(clock));
    ScriptedCompute compute;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(run_program(host, compute), 0);
    return host.output();
}

TEST(Dialogue, ElapsedTimeFromTwoClockReadings) {
    // The last field counts hundredths: 1 second and 50 hundredths give 1.5.
    const std::string output = stream_run("5\r", {{12, 0, 0, 0}, {12, 0, 1, 50}});
    EXPECT_NE(output.find("TEMPO DI CALCOLO: 1.5 sec.\r\n"), std::string::npos);
}

TEST(Dialogue, RunAcrossMidnightStillReportsTheTimeTaken) {
    // The plain difference is 0.5 - 86399 = -86398.5 seconds; only with a day of 86400 added does
    // it become 1.5.
    const std::string output = stream_run("5\r", {{23, 59, 59, 0}, {0, 0, 0, 50}});
    EXPECT_NE(output.find("TEMPO DI CALCOLO: 1.5 sec.\r\n"), std::string::npos) << output;
}

TEST(Dialogue, OfferOfThePagedDisplayOnlyAbove2500) {
    const std::string offer =
        " Se vuoi visualizzare  il valore di e a gruppi successivi di cifre scrivi 123\r\n"
        " Se invece vuoi vedere scorrere tutte le sue cifre  batti tasto Invio\r\n"
        " ? \r\nATTENDERE, PREGO\r\n";
    // The second Return is the empty answer to the offer, which chooses the scrolling display.
    EXPECT_NE(stream_run("2501\r\r").find(offer), std::string::npos);
    // At 2500 not even the offer's first line: the digits follow the entry.
    const std::string at_2500 = stream_run("2500\r");
    EXPECT_EQ(at_2500.find(offer.substr(0, offer.find('\n') + 1)), std::string::npos);
    EXPECT_NE(at_2500.find(prompt + "2500\r\n\r\n\r\n\r\nVALORE DEL NUMERO e con almeno 2500 CIFRE DECIMALI ESATTE "
                                    "DOPO LA VIRGOLA:\r\n\r\n  e = 2. 7182818 "),
              std::string::npos);
}

TEST(Dialogue, PagedDisplayStopsAfterEvery350thGroup) {
    const std::string message = "per vedere il successivo gruppo di cifre premere tasto Invio";
    struct Case {
        const char* request;
        const char* answer;
        std::size_t pauses;
    };
    // Quotes and surrounding spaces still count as 123, while 12, 1234 and an empty answer mean no
    // pauses. Request 49999 has 7145 groups, the last of index 7144, and 7144 / 350 gives 20 whole
    // pages.
    const Case cases[] = {
        {"49999", "123", 20},   {"2501", "123", 1},   {"2501", "", 0},   {"2501", "1234", 0},
        {"2501", "\"123\"", 1}, {"2501", " 123 ", 1}, {"2501", "12", 0}, {"2501", "123,", 0},
    };
    for (const Case& c : cases) {
        // A refused answer is asked again: the empty line after it answers.
        const std::string input = std::string(c.request) + "\r" + c.answer + "\r\r" + std::string(c.pauses, 'k');
        const std::string output = stream_run(input);
        std::size_t pauses = 0;
        for (std::size_t at = output.find(message); at != std::string::npos; at = output.find(message, at + 1))
            ++pauses;
        EXPECT_EQ(pauses, c.pauses) << "answer [" << c.answer << "]";
    }
}

TEST(Dialogue, StorageRefusedIsReportedAtTheCreation) {
    ScriptedHost host(false, false);
    host.feed_input("100\r");
    // The refusal changes only the output: the exit status expected below is still 0.
    host.refuse_storage();
    ScriptedCompute compute;
    EXPECT_EQ(run_program(host, compute), 0);
    EXPECT_NE(host.output().find("\r\nOut of memory in module CALCOLA  at address 0001:00B1\r\n"), std::string::npos);
}

// A host whose memory runs out once standard output has reached a length.
class HostOutOfMemoryAfter : public ScriptedHost {
  public:
    explicit HostOutOfMemoryAfter(std::size_t output_length) : ScriptedHost(false, false), length_(output_length) {}
    void write_output(std::string_view bytes) override {
        // Writing comes before the check, so the bytes that cross the limit are kept in the
        // output.
        ScriptedHost::write_output(bytes);
        if (output().size() >= length_ && !run_out_) {
            // Set before the handler is called, so that output written from the handler through
            // this same host cannot set it off again.
            run_out_ = true;
            // Calls the installed new-handler directly, as operator new does when an allocation
            // fails. The program must have installed one before its output reaches the length.
            std::get_new_handler()();
        }
    }

  private:
    std::size_t length_;
    bool run_out_ = false;
};

TEST(Dialogue, MemoryRunningOutAnywhereEndsWithTheReportAfterWhatWasWritten) {
    const std::string input = "2501\r\r";
    const std::string whole = stream_run(input);
    const std::string report = "\r\nOut of memory in module CALCOLA  at address 0001:0000\r\n";
    // Four moments: the first write, the start of the digits, the line with the count of decimals,
    // and just before the end. A text not found would give npos, a length never reached, and the
    // search for the report would then fail.
    const std::size_t lengths[] = {1, whole.find("e = 2."), whole.find("N\xF8 DI"), whole.size() - 3};
    for (const std::size_t length : lengths) {
        HostOutOfMemoryAfter host(length);
        host.feed_input(input);
        ScriptedCompute compute;
        EXPECT_EQ(run_program(host, compute), 0);
        // What was written stays as the run wrote it, up to the write that ran
        // out of memory; the report follows it and ends the output.
        const std::string& output = host.output();
        const std::size_t cut = output.rfind(report);
        ASSERT_NE(cut, std::string::npos) << "after " << length << " bytes";
        EXPECT_EQ(output.substr(cut), report) << "after " << length << " bytes";
        // A report starting before the limit would mean that it came too early or that output had
        // been lost.
        EXPECT_GE(cut, length);
        EXPECT_EQ(output.substr(0, cut), whole.substr(0, cut)) << "after " << length << " bytes";
        EXPECT_EQ(host.ends(), 1);
    }
}

TEST(Dialogue, RefusedRequestsStayOnTheScreen) {
    ScriptedHost host(true, true);
    // 50000 is the smallest whole request refused, as the limit itself is excluded. The refusal
    // takes row 5 and the prompt returns on row 6, with the earlier rows left in place.
    host.type_text("50000\r");
    host.type_text("7\r");
    host.type_text("x");
    ScriptedCompute compute;
    ASSERT_EQ(run_program(host, compute), 0);
    EXPECT_EQ(row_text(host.shown(), 4), prompt + "50000");
    EXPECT_EQ(row_text(host.shown(), 5), " valore troppo grande:il valore deve essere < 50000.  RIDIGITA");
    EXPECT_EQ(row_text(host.shown(), 6), prompt + "7");
    EXPECT_EQ(row_text(host.shown(), 2), title) << "no new title";
}

}  // namespace
}  // namespace calcola
