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

// One expansion as it goes: the capability, where it is read, the
// parameters, the variables and the stack, and the bytes appended.
struct Expansion {
    Expansion(std::string& output, std::string_view capability) : out(output), text(capability) {}

    std::string& out;
    std::string_view text;
    std::size_t at = 0;  // the next byte to read
    std::array<int, 9> parameter{};
    std::array<int, 26> dynamic_variables{};
    std::array<int, 26> static_variables{};
    Stack stack;

    // The byte after the operation's code, or a NUL at the end.
    char next() const { return at < text.size() ? text[at] : '\0'; }
};

// The operations of the language by their code, each called with `at`
// just past its code. An operation whose operands are not there (%p with no
// digit, %P with no letter) does nothing.
void output_percent(Expansion& e, char) { e.out += '%'; }

void push_parameter(Expansion& e, char) {
    const char number = e.next();
    if (number < '1' || number > '9') return;
    e.stack.push(e.parameter[static_cast<std::size_t>(number - '1')]);
    ++e.at;
}

// %Pa .. %Pz and %PA .. %PZ set a variable from the stack, %g pushes it.
void set_or_get_variable(Expansion& e, char code) {
    const char name = e.next();
    const bool dynamic = name >= 'a' && name <= 'z';
    if (!dynamic && !(name >= 'A' && name <= 'Z')) return;
    auto& variables = dynamic ? e.dynamic_variables : e.static_variables;
    int& variable = variables[static_cast<std::size_t>(name - (dynamic ? 'a' : 'A'))];
    if (code == 'P')
        variable = e.stack.pop();
    else
        e.stack.push(variable);
    ++e.at;
}

// %'c': the character's code.
void push_character(Expansion& e, char) {
    if (e.at + 1 >= e.text.size() || e.text[e.at + 1] != '\'') return;
    e.stack.push(static_cast<std::uint8_t>(e.next()));
    e.at += 2;
}

// %{nn}: the number; without its closing brace, 0.
void push_integer(Expansion& e, char) {
    const std::size_t close = e.text.find('}', e.at);
    int value = 0;
    if (close != std::string_view::npos) {
        std::from_chars(e.text.data() + e.at, e.text.data() + close, value);
        e.at = close + 1;
    }
    e.stack.push(value);
}

// %l: the length of a string; there are none, so 0.
void replace_by_length(Expansion& e, char) {
    e.stack.pop();
    e.stack.push(0);
}

void apply_binary(Expansion& e, char code) {
    const int right = e.stack.pop();
    const int left = e.stack.pop();
    e.stack.push(binary(code, left, right));
}

void logical_not(Expansion& e, char) { e.stack.push(e.stack.pop() == 0); }

void bitwise_complement(Expansion& e, char) { e.stack.push(~e.stack.pop()); }

// %i: the first two parameters counted from 1.
void count_from_one(Expansion& e, char) {
    e.parameter[0] += 1;
    e.parameter[1] += 1;
}

// %t: a false condition goes on after its %e, or after its %; where it has
// no else-part; %e ends a then-part that ran, at its %;.
void then_part(Expansion& e, char) {
    if (e.stack.pop() == 0) skip_part(e.text, e.at, true);
}

void else_part(Expansion& e, char) { skip_part(e.text, e.at, false); }

// %? and %; mark the parts of a condition and send nothing.
void mark_part(Expansion&, char) {}

struct Operation {
    char code;
    void (*run)(Expansion&, char code);
};

constexpr std::array operations{
    Operation{'%', output_percent},      Operation{'p', push_parameter},  Operation{'P', set_or_get_variable},
    Operation{'g', set_or_get_variable}, Operation{'\'', push_character}, Operation{'{', push_integer},
    Operation{'l', replace_by_length},   Operation{'+', apply_binary},    Operation{'-', apply_binary},
    Operation{'*', apply_binary},        Operation{'/', apply_binary},    Operation{'m', apply_binary},
    Operation{'&', apply_binary},        Operation{'|', apply_binary},    Operation{'^', apply_binary},
    Operation{'=', apply_binary},        Operation{'>', apply_binary},    Operation{'<', apply_binary},
    Operation{'A', apply_binary},        Operation{'O', apply_binary},    Operation{'!', logical_not},
    Operation{'~', bitwise_complement},  Operation{'i', count_from_one},  Operation{'t', then_part},
    Operation{'e', else_part},           Operation{'?', mark_part},       Operation{';', mark_part},
};

// %c sends the byte (a NUL cannot be sent inside a string: 0x80 stands for
// it), %s has no string and sends nothing, the others the number.
void output_conversion(Expansion& e, const Format& format) {
    const int value = e.stack.pop();
    if (format.conversion == 'c') {
        const auto byte = static_cast<std::uint8_t>(value);
        e.out += static_cast<char>(byte == 0 ? 0x80 : byte);
    } else if (format.conversion != 's') {
        append_number(e.out, value, format);
    }
}

// One step: a delay left out, a plain byte sent, a conversion, or an
// operation (an unknown code does nothing).
void expand_next(Expansion& e) {
    if (const std::size_t padding = padding_length(e.text, e.at); padding != 0) {
        e.at += padding;
        return;
    }
    if (e.text[e.at] != '%' || e.at + 1 >= e.text.size()) {
        e.out += e.text[e.at++];
        return;
    }
    ++e.at;  // past the %
    const char code = e.text[e.at];
    if (Format format; code != '%' && read_format(e.text, e.at, format)) {
        output_conversion(e, format);
        return;
    }
    ++e.at;  // past the code
    const auto operation =
        std::find_if(operations.begin(), operations.end(), [code](const Operation& row) { return row.code == code; });
    if (operation != operations.end()) operation->run(e, code);
}

}  // namespace

void append_expanded(std::string& out, std::string_view capability, std::initializer_list<int> parameters) {
    Expansion expansion(out, capability);
    std::copy_n(parameters.begin(), std::min(parameters.size(), expansion.parameter.size()),
                expansion.parameter.begin());
    while (expansion.at < capability.size()) expand_next(expansion);
}

std::size_t largest_expansion(std::string_view capability) {
    // Counts the whole string as copied and each % as the largest directive, so it may be too high
    // but not too low: %d counts as 2 + 30 = 32.
    return capability.size() +
           largest_directive * static_cast<std::size_t>(std::count(capability.begin(), capability.end(), '%'));
}

}  // namespace calcola
