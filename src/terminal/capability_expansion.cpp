/*
 * Expands a terminfo capability string with its int parameters into the bytes to send.
 * append_expanded walks the string from left to right: plain text is copied, delays are dropped,
 * and the % codes work on one stack, which pushes and operators fill and output conversions and
 * tests pop. Conditions need no recursion, because skip_part moves the position past the branch
 * not taken. largest_expansion gives an upper bound on what such a walk appends.
 */
#include "terminal/capability_expansion.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

namespace calcola {
namespace {

// Widths and precisions beyond this are taken as this: no description needs
// more, and it bounds what one directive appends.
constexpr int widest_field = 16;
// What one % directive appends at most: a field of the widest width or an
// int's digits with a sign and a base prefix.
constexpr std::size_t largest_directive = widest_field + 14;

// The operands of the % codes, at most 20; a push onto a full stack is dropped.
class Stack {
  public:
    void push(int value) {
        if (size_ < values_.size()) values_[size_++] = value;
    }
    // An empty stack gives 0, as the terminfo library does.
    int pop() { return size_ == 0 ? 0 : values_[--size_]; }

  private:
    std::array<int, 20> values_{};
    std::size_t size_ = 0;
};

// One printf-style conversion of %[[:]flags][width[.precision]]conversion.
struct Format {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zeros = false;
    int width = 0;
    // -1 means that none was given, which append_number treats differently from a given 0.
    int precision = -1;
    char conversion = 'd';
};

// Appends space padding, prefix, zeros and digits in that order, or the padding last when left is
// set. The value 7 with width 5 and precision 2 gives three spaces and 07.
void append_number(std::string& out, int value, const Format& format) {
    // The conversions c and s are handled by the caller, so what is neither o nor d is
    // hexadecimal.
    const int base = format.conversion == 'o' ? 8 : format.conversion == 'd' ? 10 : 16;
    const bool negative = base == 10 && value < 0;
    // Only decimal has a sign. Negating as unsigned also works for the lowest int, whose negation
    // would overflow as an int.
    const auto magnitude = base == 10 ? (negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value))
                                      : static_cast<unsigned>(value);
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    if (format.conversion == 'X') std::transform(digits, end, digits, [](char c) { return c >= 'a' ? c - 32 : c; });
    std::string_view body(digits, static_cast<std::size_t>(end - digits));
    if (format.precision == 0 && magnitude == 0) body = {};
    std::string_view prefix;
    if (negative)
        prefix = "-";
    else if (base == 10 && format.plus)
        prefix = "+";
    else if (base == 10 && format.space)
        prefix = " ";
    else if (format.alternate && base == 8 && !body.starts_with('0'))
        prefix = "0";
    else if (format.alternate && base == 16 && magnitude != 0)
        prefix = format.conversion == 'X' ? "0X" : "0x";
    int zeros = std::max(0, format.precision - static_cast<int>(body.size()));
    const int length = static_cast<int>(prefix.size() + body.size()) + zeros;
    int padding = std::max(0, format.width - length);
    // Zero fill gives way to left alignment and to a precision. The zeros go after the sign: -5 in
    // width 4 gives -005.
    if (format.zeros && !format.left && format.precision < 0) {
        zeros += padding;
        padding = 0;
    }
    if (!format.left) out.append(static_cast<std::size_t>(padding), ' ');
    out.append(prefix).append(static_cast<std::size_t>(zeros), '0').append(body);
    if (format.left) out.append(static_cast<std::size_t>(padding), ' ');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A field width or precision: the digits at `at`, at most widest_field.
int read_field(std::string_view text, std::size_t& at) {
    // Limiting the value at each digit keeps it from overflowing however many follow: 123 is read
    // as 1, 12, 16. Without a digit the result is 0.
    int value = 0;
    while (at < text.size() && is_digit(text[at])) value = std::min(value * 10 + (text[at++] - '0'), widest_field);
    return value;
}

// Reads a conversion whose flags or width follow the %: at `at`, after the
// %, an optional ':', flags, width, precision and the conversion letter.
// False when what stands there is no conversion.
bool read_format(std::string_view text, std::size_t& at, Format& format) {
    // A copy of the position, so that on failure `at` is unmoved and the caller can read the same
    // character as another code.
    std::size_t i = at;
    // "%-" and "%+" are arithmetic: those flags need a ':' before them.
    const bool signs_are_flags = i < text.size() && text[i] == ':';
    if (signs_are_flags) ++i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && signs_are_flags)
            format.left = true;
        else if (c == '+' && signs_are_flags)
            format.plus = true;
        else if (c == ' ')
            format.space = true;
        else if (c == '#')
            format.alternate = true;
        else if (c == '0')
            format.zeros = true;
        else
            break;
    }
    format.width = read_field(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        format.precision = read_field(text, i);
    }
    if (i >= text.size()) return false;
    const char conversion = text[i];
    if (conversion != 'd' && conversion != 'o' && conversion != 'x' && conversion != 'X' && conversion != 's' &&
        conversion != 'c') {
        return false;
    }
    format.conversion = conversion;
    at = i + 1;
    return true;
}

// Skips from inside a %? ... %; after a false %t to the matching %e (true)
// or %; (false), or from a then-part's %e to the matching %; (want_else
// false): `at` is left after it.
void skip_part(std::string_view text, std::size_t& at, bool want_else) {
    // Counts the conditions opened inside the skipped part, whose own %e and %; must not end the
    // skip. From %?%p1%t2%;3%e4%; a search for the else part stops before the 4.
    int depth = 0;
    while (at + 1 < text.size()) {
        if (text[at] != '%') {
            ++at;
            continue;
        }
        const char code = text[at + 1];
        // Passes both characters at once, so that the second % of %% does not begin a code.
        at += 2;
        if (code == '?') {
            ++depth;
        } else if (code == ';') {
            if (depth == 0) return;
            --depth;
        } else if (code == 'e' && depth == 0 && want_else) {
            return;
        }
    }
    // A condition that is never closed takes the rest of the string with it.
    at = text.size();
}

// A delay of the form $<digits[.digit][*][/]>, which is left out.
std::size_t padding_length(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "$<") return 0;
    std::size_t i = at + 2;
    while (i < text.size() && (is_digit(text[i]) || text[i] == '.' || text[i] == '*' || text[i] == '/')) ++i;
    // The length runs from the $ through the >, so $<5> gives 4. 0 means no delay, as for $<> or
    // one without its >, and that text is sent as it stands.
    return i < text.size() && text[i] == '>' && i > at + 2 ? i + 1 - at : 0;
}

int binary(char operation, int left, int right) {
    switch (operation) {
        // Unsigned arithmetic wraps around where int overflow would be undefined.
        case '+': return static_cast<int>(static_cast<unsigned>(left) + static_cast<unsigned>(right));
        case '-': return static_cast<int>(static_cast<unsigned>(left) - static_cast<unsigned>(right));
        case '*': return static_cast<int>(static_cast<unsigned>(left) * static_cast<unsigned>(right));
        // The two divisions that the language leaves undefined give 0, here and for the remainder.
        case '/': return right == 0 || (left == INT32_MIN && right == -1) ? 0 : left / right;
        case 'm': return right == 0 || (left == INT32_MIN && right == -1) ? 0 : left % right;
        case '&': return left & right;
        case '|': return left | right;
        case '^': return left ^ right;
        case '=': return left == right;
        case '>': return left > right;
        case '<': return left < right;
        case 'A': return left != 0 && right != 0;
        case 'O': return left != 0 || right != 0;
        default: return 0;
    }
}

// The codes passed on to binary(). One added here needs a case there too, or its result is 0.
constexpr std::string_view binary_operations = "+-*/m&|^=><AO";

}  // namespace

// Parameters not given count as 0, and those after the ninth are ignored.
void append_expanded(std::string& out, std::string_view capability, std::initializer_list<int> parameters) {
    std::array<int, 9> parameter{};
    std::copy_n(parameters.begin(), std::min(parameters.size(), parameter.size()), parameter.begin());
    // Both sets of variables start at 0 in each call, so even the static ones carry nothing over
    // to the next expansion.
    std::array<int, 26> dynamic_variables{};
    std::array<int, 26> static_variables{};
    Stack stack;
    std::size_t at = 0;
    while (at < capability.size()) {
        if (const std::size_t padding = padding_length(capability, at); padding != 0) {
            at += padding;
            continue;
        }
        // A lone % at the very end is copied like plain text.
        if (capability[at] != '%' || at + 1 >= capability.size()) {
            out += capability[at++];
            continue;
        }
        ++at;  // past the %
        const char code = capability[at];
        Format format;
        if (code != '%' && read_format(capability, at, format)) {
            if (format.conversion == 'c') {
                const auto byte = static_cast<std::uint8_t>(stack.pop());
                out += static_cast<char>(byte == 0 ? 0x80 : byte);  // a NUL cannot be sent inside a string
            } else if (format.conversion != 's') {
                append_number(out, stack.pop(), format);
            } else {
                // Parameters are ints, so a string conversion uses up its value and sends nothing.
                stack.pop();
            }
            continue;
        }
        ++at;  // past the code
        // At the end of the string '\0' fails the range tests below, so a cut-off %p, %P or %g has
        // no effect.
        const char next = at < capability.size() ? capability[at] : '\0';
        if (code == '%') {
            out += '%';
        } else if (code == 'p' && next >= '1' && next <= '9') {
            stack.push(parameter[static_cast<std::size_t>(next - '1')]);
            ++at;
        } else if ((code == 'P' || code == 'g') && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
            auto& variables = next >= 'a' ? dynamic_variables : static_variables;
            int& variable = variables[static_cast<std::size_t>(next - (next >= 'a' ? 'a' : 'A'))];
            if (code == 'P')
                variable = stack.pop();
            else
                stack.push(variable);
            ++at;
        } else if (code == '\'' && at + 1 < capability.size() && capability[at + 1] == '\'') {
            stack.push(static_cast<std::uint8_t>(next));
            at += 2;
        } else if (code == '{') {
            const std::size_t close = capability.find('}', at);
            int value = 0;
            if (close != std::string_view::npos) {
                // A constant that does not start with a number or does not fit an int leaves the
                // value at 0. Without a closing brace 0 is pushed as well, and what follows the
                // opening one is read on as ordinary text.
                std::from_chars(capability.data() + at, capability.data() + close, value);
                at = close + 1;
            }
            stack.push(value);
        } else if (code == 'l') {
            // No parameter is a string, so the length asked for is 0.
            stack.pop();
            stack.push(0);
        } else if (binary_operations.find(code) != std::string_view::npos) {
            // The right operand was pushed last: with parameters 7 and 2, %p1%p2%- leaves 5.
            const int right = stack.pop();
            const int left = stack.pop();
            stack.push(binary(code, left, right));
        } else if (code == '!') {
            stack.push(stack.pop() == 0);
        } else if (code == '~') {
            stack.push(~stack.pop());
        } else if (code == 'i') {
            // Changes the parameters themselves, not values already pushed, so it acts on the %p
            // codes after it: 4 and 9 are then pushed as 5 and 10.
            parameter[0] += 1;
            parameter[1] += 1;
        } else if (code == 't') {
            // A true test simply reads on into the then-part. A false one lands behind the
            // matching %e, where a further test can follow as an else-if.
            if (stack.pop() == 0) skip_part(capability, at, true);
        } else if (code == 'e') {
            // Met when a then-part has run to its end, so the else part is skipped. %?%p1%t1%e0%;
            // sends 1 for a parameter of 5 and 0 for a parameter of 0.
            skip_part(capability, at, false);
        }
        // %? and %; mark the parts of a condition and send nothing.
    }
}

std::size_t largest_expansion(std::string_view capability) {
    // Counts the whole string as copied and each % as the largest directive, so it may be too high
    // but not too low: %d counts as 2 + 30 = 32.
    return capability.size() +
           largest_directive * static_cast<std::size_t>(std::count(capability.begin(), capability.end(), '%'));
}

}  // namespace calcola
