#include "calculator/command_line.hpp"

#include <array>
#include <cstdio>

#include "calculator/fixed_values.hpp"
#include "console/texts.hpp"

namespace calcola {
namespace {

constexpr int refused_status = 2;

// The usage text says "up to 49999" and "groups of seven digits".
static_assert(fixed::request_limit == 50000 && fixed::group_width == 7, "the usage text");

std::string version_text(std::string_view version) {
    return std::string(text::version_name) + std::string(version) + std::string(text::version_lines);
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

std::string help_text(std::string_view) { return std::string(text::usage); }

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
                    std::string(text::unknown_argument) + quoted(argument) + std::string(text::unknown_argument_end),
                    refused_status};
        }
    }
    if (arguments.empty()) return {};
    return {CommandAction::print_and_exit, find_option(arguments.front())->text(version), 0};
}

}  // namespace calcola
