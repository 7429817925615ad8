/*
 * Checks read_command_line, which turns the arguments into an action, a text and an exit status
 * without printing or exiting itself, so each outcome can be compared as a value. No argument
 * starts the dialogue, a known option prints and succeeds, and anything else is refused with
 * status 2.
 */
#include "calculator/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calcola {
namespace {

// The version is handed in, so the test for --version can look for this very number in the text.
CommandOutcome read(std::vector<std::string_view> arguments) { return read_command_line(arguments, "9.8.7"); }

TEST(CommandLine, NoArgumentRunsTheDialogue) {
    const CommandOutcome outcome = read({});
    EXPECT_EQ(outcome.action, CommandAction::run_dialogue);
    EXPECT_EQ(outcome.text, "");
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    const CommandOutcome help = read({"--help"});
    EXPECT_EQ(help.action, CommandAction::print_and_exit);
    EXPECT_EQ(help.exit_status, 0);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the usage line.
    EXPECT_EQ(help.text.rfind("Usage: calcola [-h | --help | -V | --version]\n", 0), 0u);

    const CommandOutcome version = read({"--version"});
    EXPECT_EQ(version.action, CommandAction::print_and_exit);
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.text.substr(0, version.text.find('\n')), "calcola 9.8.7") << "the version given, on line 1";

    // Order decides only among good options: an unknown argument after --help is still refused, so
    // the whole line has to be read before an option is acted on.
    EXPECT_EQ(read({"--version", "--help"}).text, version.text) << "the first option decides";
}

TEST(CommandLine, ShortFormsAreTheLongOnes) {
    const char* pairs[][2] = {{"-h", "--help"}, {"-V", "--version"}};
    for (const auto& [short_form, long_form] : pairs) {
        const CommandOutcome short_outcome = read({short_form});
        EXPECT_EQ(short_outcome.action, CommandAction::print_and_exit) << short_form;
        EXPECT_EQ(short_outcome.text, read({long_form}).text) << short_form;
    }
    EXPECT_EQ(read({"-V", "--help"}).text, read({"--version"}).text) << "the first option decides";
}

TEST(CommandLine, AnyOtherArgumentIsRefusedOnOneLine) {
    struct Case {
        const char* property;
        std::vector<std::string_view> arguments;
        const char* shown;
    };
    // The last row shows why the message stays on one line: a line feed is shown as the four
    // characters \x0A. The backslash is escaped as well, so an escape in the message cannot be
    // confused with the same characters typed by the user.
    const Case cases[] = {
        {"an unknown option", {"--foo"}, "'--foo'"},
        {"an unknown short option", {"-x"}, "'-x'"},
        {"short options bundled", {"-hV"}, "'-hV'"},
        {"a short option in the wrong case", {"-v"}, "'-v'"},
        {"a short option with two dashes", {"--h"}, "'--h'"},
        {"an abbreviation", {"--vers"}, "'--vers'"},
        {"an operand", {"100"}, "'100'"},
        {"the end of options", {"--"}, "'--'"},
        {"an empty argument", {""}, "''"},
        {"an option with a value", {"--help=yes"}, "'--help=yes'"},
        {"an unknown argument after a good one", {"--help", "x"}, "'x'"},
        {"controls and bytes above ASCII escaped", {"a\nb\x1b[2J\xF8\\"}, "'a\\x0Ab\\x1B[2J\\xF8\\x5C'"},
    };
    for (const Case& c : cases) {
        const CommandOutcome outcome = read(c.arguments);
        EXPECT_EQ(outcome.action, CommandAction::refuse_and_exit) << c.property;
        EXPECT_EQ(outcome.exit_status, 2) << c.property;
        EXPECT_EQ(outcome.text,
                  std::string("calcola: unknown argument ") + c.shown + " (calcola --help shows the usage)\n")
            << c.property;
    }
}

TEST(CommandLine, HelpFitsAnEightyColumnTerminal) {
    const std::string help = read({"--help"}).text;
    std::size_t start = 0;
    // Each round measures one line without its line feed and then steps past it; 79 leaves the
    // last of the 80 columns free.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    // Text after the last line feed would leave start short of the end, and that text would not
    // have been measured.
    EXPECT_EQ(start, help.size()) << "ends with a line feed";
}

}  // namespace
}  // namespace calcola
