#pragma once

#include <cstddef>

// What the page's script does for the host: the functions that the
// WebAssembly module imports from it (module "calcola_page"). The two waits
// suspend the module, whose stack is unwound and later rewound around the
// call (Asyncify), so that to the run time they are blocking calls like any
// other host's; key presses reach the host meanwhile through WebHost::press.
#if defined(__wasm__)
#define CALCOLA_PAGE_IMPORT(name) __attribute__((import_module("calcola_page"), import_name(#name)))
#else
#define CALCOLA_PAGE_IMPORT(name)
#endif

extern "C" {

// Shows the screen: `text` is its 25 rows in UTF-8, joined by line feeds;
// the cursor stands at the row and column given (1-based), in the shape
// given (the values of CursorShape: 0 hidden, 1 underline, 2 block). While
// an entry is edited, its first cell is at `entry_row` (below 1 once the
// window has scrolled it away) and `entry_column`; with no entry both are
// 0. The page keeps the user's typing out of what it reads aloud.
CALCOLA_PAGE_IMPORT(show_screen)
void calcola_page_show_screen(const char* text, std::size_t length, int cursor_row, int cursor_column, int cursor_shape,
                              int entry_row, int entry_column);

// Rows that have left the top of the text window, for the page's
// scrollback: each its 80 glyphs in UTF-8, joined by line feeds. The rows
// come oldest first, each before any screen that shows the rows after it.
CALCOLA_PAGE_IMPORT(keep_rows) void calcola_page_keep_rows(const char* text, std::size_t length);

// Waits until a key is pressed or `milliseconds` have passed (never, when
// negative). Returns at once when a key has been pressed since the module
// last waited.
CALCOLA_PAGE_IMPORT(wait_for_key) void calcola_page_wait_for_key(int milliseconds);

// Waits `milliseconds`; keys pressed meanwhile are kept for later.
CALCOLA_PAGE_IMPORT(sleep) void calcola_page_sleep(int milliseconds);

// The bell.
CALCOLA_PAGE_IMPORT(ring_bell) void calcola_page_ring_bell();

// Bytes of standard output other than the bell; the page has none to show,
// as its screen is the console, and keeps them in the browser's log.
CALCOLA_PAGE_IMPORT(write_output) void calcola_page_write_output(const char* bytes, std::size_t length);

// The browser's local time of day in hundredths of a second since
// midnight, 0 to 8,639,999.
CALCOLA_PAGE_IMPORT(hundredths_of_day) int calcola_page_hundredths_of_day();

// Ends the program with this status: the page keeps the last screen shown
// and offers to start again. Does not return: the module's stack is dropped.
[[noreturn]] CALCOLA_PAGE_IMPORT(end_program) void calcola_page_end_program(int exit_status);

}  // extern "C"
