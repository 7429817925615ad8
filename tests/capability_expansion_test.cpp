/*
 * Checks append_expanded, which fills a terminfo capability's parameters in, and
 * largest_expansion, which bounds the length of the result from the capability alone. The first
 * test compares exact output for each part of the language and holds each result to the bound; the
 * second tries the bound with wide formats and extreme numbers.
 */
#include "terminal/capability_expansion.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace calcola {
namespace {

// Starts from an empty string, so the size of the result is exactly what was appended.
std::string expanded(std::string_view capability, std::initializer_list<int> parameters) {
    std::string out;
    append_expanded(out, capability, parameters);
    return out;
}

TEST(CapabilityExpansion, TheTerminfoLanguageAsTheDatabaseUsesIt) {
    struct Case {
        const char* property;
        std::string_view capability;
        std::vector<int> parameters;
        std::string_view expected;
    };
    // Two rows traced: for colour 9, 9 < 8 fails and 9 < 16 holds, so "9" is written and then 9 -
    // 8 = 1, giving 91. In the variables row a is 3 and b is 10; b is pushed first, so the
    // subtraction is 10 - 3 = 7.
    const Case cases[] = {
        {"cup: %i makes rows and columns 1-based", "\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
        {"csr", "\x1b[%i%p1%d;%p2%dr", {0, 23}, "\x1b[1;24r"},
        {"a string without parameters is sent as it is", "\x1b[?25l", {}, "\x1b[?25l"},
        {"padding is left out", "\x1b[H\x1b[J$<50>", {}, "\x1b[H\x1b[J"},
        {"padding with a factor and a point", "\x1b[%i%p1%d;%p2%dH$<5.5*/>", {0, 0}, "\x1b[1;1H"},
        {"a $ that is not padding stays", "a$<x>b$", {}, "a$<x>b$"},
        {"%% is a percent sign", "100%%", {}, "100%"},
        {"%c with a character constant added: VT52's cursor", "\x1bY%p1%' '%+%c%p2%' '%+%c", {2, 5}, "\x1bY\"%"},
        {"%c of 0 is sent as 0x80", "%p1%c", {0}, "\x80"},
        {"an integer constant and arithmetic", "%p1%{10}%*%p2%+%d", {3, 4}, "34"},
        {"division and modulo, by zero giving 0", "%p1%{4}%/%d,%p1%{4}%m%d,%p1%{0}%/%d", {11}, "2,3,0"},
        {"octal, hexadecimal, upper case", "%p1%o %p1%x %p1%X", {255}, "377 ff FF"},
        {"width and zeros", "%p1%3d|%p1%03d|%p1%.3d", {7}, "  7|007|007"},
        {"a ':' lets '-' be a flag", "%p1%:-3d|", {7}, "7  |"},
        {"negative numbers", "%p1%d", {-12}, "-12"},
        {"the smallest int", "%p1%d", {INT_MIN}, "-2147483648"},
        {"if-then-else: xterm-256color's setaf, low colour",
         "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
         {2},
         "\x1b[32m"},
        {"if-then-else: bright colour",
         "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
         {9},
         "\x1b[91m"},
        {"if-then-else: the last else",
         "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
         {200},
         "\x1b[38;5;200m"},
        {"nested conditions", "%?%p1%t%?%p2%tA%eB%;%eC%;", {1, 0}, "B"},
        {"variables", "%p1%Pa%p2%Pb%gb%ga%-%d", {3, 10}, "7"},
        {"logical and comparison operators", "%p1%p2%>%d%p1%p2%=%d%p1%!%d%p1%p2%A%d%p1%{0}%O%d", {5, 5}, "01011"},
        {"bit operators", "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%~%d", {12, 10}, "8 14 6 -13"},
        {"an empty stack gives 0", "%d%+%d", {}, "00"},
        {"a capability cut after a %", "ab%", {}, "ab%"},
        {"%s and %l have no string to work on", "[%p1%s][%p1%l%d]", {5}, "[][0]"},
    };
    for (const Case& c : cases) {
        std::string out = "kept:";
        // An initializer list cannot be built from a vector at run time, so each count is written
        // out. The last branch reads two parameters: a row with three would lose its third without
        // notice.
        switch (c.parameters.size()) {
            case 0: append_expanded(out, c.capability); break;
            case 1: append_expanded(out, c.capability, {c.parameters[0]}); break;
            default: append_expanded(out, c.capability, {c.parameters[0], c.parameters[1]}); break;
        }
        EXPECT_EQ(out, "kept:" + std::string(c.expected)) << c.property << " (appended to what was there)";
        // The 5 is the length of "kept:", which was there before and does not count towards the
        // bound.
        EXPECT_LE(out.size() - 5, largest_expansion(c.capability)) << c.property;
    }
}

TEST(CapabilityExpansion, NeverAppendsMoreThanItsBound) {
    const std::string_view capabilities[] = {
        "%p1%16d%p2%16d", "%p1%:-99d%p2%99.99x", "%p1%#o%p2%#X", "%c%c%c%c", "%p1%:+d%p1% d",
    };
    for (const std::string_view capability : capabilities) {
        // The bound does not know the parameters, so it must hold for the longest: INT_MIN takes
        // 11 characters in decimal, sign included.
        for (const int a : {0, 1, -1, INT_MAX, INT_MIN}) {
            for (const int b : {0, INT_MIN, INT_MAX}) {
                EXPECT_LE(expanded(capability, {a, b}).size(), largest_expansion(capability)) << capability;
            }
        }
    }
    // That is 15 columns of padding and the digit.
    EXPECT_EQ(expanded("%p1%99d", {1}).size(), 16u) << "widths beyond 16 are taken as 16";
}

}  // namespace
}  // namespace calcola
