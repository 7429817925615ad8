#include "calculator/command_line.hpp"

#include <array>
#include <cstdio>

#include "calculator/fixed_values.hpp"

namespace calcola {
namespace {

constexpr int refused_status = 2;

// The usage text says "up to 49999" and "groups of seven digits".
static_assert(fixed::request_limit == 50000 && fixed::group_width == 7, "the usage text");
constexpr std::string_view usage_text =
    "Usage: calcola [-h | --help | -V | --version]\n"
    "Computes Euler's number e to as many exact decimals as you ask for (up to\n"
    "49999) and shows them in groups of seven digits on an 80 x 25 screen, with\n"
    "how many exact decimals it printed and how long it took. The dialogue is in\n"
    "Italian. With standard input or output redirected it speaks plain bytes: an\n"
    "entry ends with a carriage return, output lines end in CR LF.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "With no argument the dialogue starts. For example:\n"
    "  calcola                        ask in the terminal\n"
    "  printf '100\\r' | calcola       100 decimals to standard output\n"
    "\n"
    "The manual page calcola(1) tells the keys, the screen and the error reports.\n";

std::string version_text(std::string_view version) {
    return "calcola " + std::string(version) +
           "\n"
           "Copyright (c) 2026 the calcola developers.\n"
           "MIT License: free to use, copy, change and give away, with no warranty.\n";
}

// An argument quoted for a one-line message: bytes outside printable ASCII
// (a line feed, an escape) are written as \xHH, so they cannot break the line
// or reach the terminal as controls.
std::string quoted(std::string_view argument) {
    std::string text = "'";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text + "'";
}

std::string help_text(std::string_view) { return std::string(usage_text); }

// Each option in its long and its short form; short forms are not bundled.
struct Option {
    std::string_view name;
    std::string_view short_name;
    std::string (*text)(std::string_view version);
};

constexpr std::array options{
    Option{"--help", "-h", help_text},
    Option{"--version", "-V", version_text},
};

const Option* find_option(std::string_view argument) {
    for (const Option& option : options) {
        if (option.name == argument || option.short_name == argument) return &option;
    }
    return nullptr;
}

}  // namespace

CommandOutcome read_command_line(std::span<const std::string_view> arguments, std::string_view version) {
    for (const std::string_view argument : arguments) {
        if (find_option(argument) == nullptr) {
            return {CommandAction::refuse_and_exit,
                    "calcola: unknown argument " + quoted(argument) + " (calcola --help shows the usage)\n",
                    refused_status};
        }
    }
    if (arguments.empty()) return {};
    return {CommandAction::print_and_exit, find_option(arguments.front())->text(version), 0};
}

}  // namespace calcola
