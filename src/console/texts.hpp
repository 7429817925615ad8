#pragma once

#include <array>
#include <string_view>

#include "console/error_messages.hpp"

// Every text that the program shows, in one table to be read line by line:
// the dialogue's questions and messages, the entries' refusals, the error
// reports, the notice of a terminal too narrow for the screen, and what the
// command line prints. Each is a byte string of code page 437, byte for byte
// as the screen holds it (blanks included: several texts have two in a row,
// or one at an end); the layers that show them take them from here, and the
// terminal's layer draws only what its host hands it.
namespace calcola::text {

// --- The dialogue ---------------------------------------------------------

inline constexpr std::string_view title =
    " ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------";
// The entry of N; the question mark follows (entry_question).
inline constexpr std::string_view decimals_prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ";
// A request of 50000 or more, then the entry again.
inline constexpr std::string_view too_large = " valore troppo grande:il valore deve essere < 50000.";
inline constexpr std::string_view retype = "  RIDIGITA ";
// Above 2500 decimals: the paged display offered, then the entry of the
// answer, then the wait.
inline constexpr std::string_view offer_paged =
    " Se vuoi visualizzare  il valore di e a gruppi successivi di cifre scrivi 123";
inline constexpr std::string_view offer_scroll =
    " Se invece vuoi vedere scorrere tutte le sue cifre  batti tasto Invio";
inline constexpr std::string_view display_prompt = " ";
inline constexpr std::string_view please_wait = "ATTENDERE, PREGO";
// The header of the digits, N between its two halves.
inline constexpr std::string_view header_start = "VALORE DEL NUMERO e con almeno";
inline constexpr std::string_view header_end = "CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:";
// Before the first group of the digits.
inline constexpr std::string_view digits_start = "  e = 2.";
// The paged display's stop.
inline constexpr std::string_view next_page = "per vedere il successivo gruppo di cifre premere tasto Invio";
// After the digits: the count of exact decimals (0xF8, the degree sign),
// the elapsed time, a rule, and the last wait.
inline constexpr std::string_view count_label = "N\xF8 DI DECIMALI ESATTI DI e:";
inline constexpr std::string_view time_label = "TEMPO DI CALCOLO:";
inline constexpr std::string_view seconds_unit = "sec.";
inline constexpr std::string_view rule = "----------------------------------------------------------------------";
inline constexpr std::string_view exit_prompt = " SE VUOI USCIRE PREMI IL TASTO Invio ";

// --- Entries ----------------------------------------------------------------

// After every prompt of an entry.
inline constexpr std::string_view entry_question = "? ";
// An entry refused, after the text of its error where it has one.
inline constexpr std::string_view redo_from_start = "Redo from start";

// --- Error reports ----------------------------------------------------------

// The text of each statement error.
struct ErrorText {
    int code;
    std::string_view text;
};
inline constexpr std::array<ErrorText, 7> errors = {{
    {error_code::illegal_function_call, "Illegal function call"},
    {error_code::overflow, "Overflow"},
    {error_code::out_of_memory, "Out of memory"},
    {error_code::subscript_out_of_range, "Subscript out of range"},
    {error_code::division_by_zero, "Division by zero"},
    {error_code::type_mismatch, "Type mismatch"},
    {error_code::input_past_end, "Input past end of file"},
}};
// An error without a text of its own.
inline constexpr std::string_view unprintable_error = "Unprintable error";
// A report: the error's text, then these four, then the address (hhhh:hhhh).
inline constexpr std::string_view report_in = " in ";
inline constexpr std::string_view report_module = "module ";
inline constexpr std::string_view report_module_name = "CALCOLA ";
inline constexpr std::string_view report_at_address = " at address ";
// The break key in an entry, right after the text typed.
inline constexpr std::string_view break_message = "*Break*";
// The last line of an ending at the console.
inline constexpr std::string_view key_prompt = "Hit any key to return to system";

// --- A terminal narrower than the screen -------------------------------------

// The notice shown instead of the screen, in the longest form that fits the
// terminal, each text broken at its blanks into lines; "{columns}" and
// "{rows}" stand for the terminal's size. Where no form fits, the shortest
// text broken anywhere; where not even that does, the sign.
inline constexpr std::array<std::array<std::string_view, 3>, 6> narrow_terminal = {{
    {"Terminale troppo stretto:", "servono 80 colonne,", "ora {columns} x {rows}."},
    {"Terminale troppo stretto:", "servono 80 colonne."},
    {"Troppo stretto:", "servono 80 colonne."},
    {"servono 80 colonne."},
    {"80 colonne"},
    {"80 col."},
}};
inline constexpr std::string_view narrow_terminal_shortest = "80col";
inline constexpr std::string_view narrow_terminal_sign = "!";

// --- The command line ----------------------------------------------------------

inline constexpr std::string_view usage =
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
// --version: the name, the version, then the lines.
inline constexpr std::string_view version_name = "calcola ";
inline constexpr std::string_view version_lines =
    "\n"
    "Copyright (c) 2026 the calcola developers.\n"
    "MIT License: free to use, copy, change and give away, with no warranty.\n";
// An argument that is no option, quoted between these two.
inline constexpr std::string_view unknown_argument = "calcola: unknown argument ";
inline constexpr std::string_view unknown_argument_end = " (calcola --help shows the usage)\n";
// Standard output failing --help or --version.
inline constexpr std::string_view write_error = "calcola: write error on standard output\n";
// Memory that runs out before the run time can report it: error 7's text
// between two line breaks.
inline constexpr std::string_view start_out_of_memory = "\r\nOut of memory\r\n";

}  // namespace calcola::text
