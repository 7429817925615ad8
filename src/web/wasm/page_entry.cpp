// The program's entry in the web page: the functions that the WebAssembly
// module exports to the page's script. The script runs the program with
// calcola_run and hands it the key presses with calcola_key_down, and gives
// calcola_asyncify_data's buffer to the Asyncify functions that wasm-opt
// adds, for the stack of a suspended wait.

#include <cstddef>
#include <cstdint>

#include "calculator/calculator.hpp"
#include "calculator/evaluation_request.hpp"
#include "parallel/compute_services.hpp"
#include "web/web_host.hpp"

#define CALCOLA_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// Room for KeyboardEvent.key and KeyboardEvent.code in UTF-8, one after the
// other; longer texts name no key of the run time.
constexpr std::size_t key_text_room = 64;
char key_texts[2 * key_text_room];

// The stack of the calls that a wait has unwound, behind the two words that
// Asyncify keeps at its start: where its data begins and where it ends.
struct AsyncifyData {
    std::uint32_t next;
    std::uint32_t end;
    alignas(16) unsigned char stack[16 * 1024];
};
AsyncifyData asyncify_data;

calcola::WebHost& web_host() {
    static calcola::WebHost host;
    return host;
}

// The page has one thread: the evaluation runs on it alone.
calcola::OneLane one_lane;

}  // namespace

// The whole program; returns only when a wait suspends it (the script then
// rewinds it through this same call) and never at its end, which is the
// host's end.
CALCOLA_EXPORT(calcola_run) int calcola_run() { return calcola::run_program(web_host(), one_lane); }

// Runs the evaluation a few times on an array of its own, so that the
// browser compiles its kernel into optimized code (engines start a module on
// quickly compiled code and optimize what runs often) before the program
// asks for it. The script calls it once, while the program waits for its
// first entry; it takes some tens of milliseconds.
CALCOLA_EXPORT(calcola_warm_up) void calcola_warm_up() {
    constexpr double requested = 10000;
    constexpr int runs = 4;
    calcola::warm_up_evaluation(one_lane, requested, runs);
}

// Where the script writes the key and the code of a key press.
CALCOLA_EXPORT(calcola_key_texts) char* calcola_key_texts() { return key_texts; }
CALCOLA_EXPORT(calcola_key_text_room) std::size_t calcola_key_text_room() { return key_text_room; }

// A key press whose texts the script has just written (their lengths in
// bytes) with the modifier bits of key_modifier: 1 when it is a key of the
// run time, which the browser must then not act on.
CALCOLA_EXPORT(calcola_key_down)
int calcola_key_down(std::size_t key_length, std::size_t code_length, unsigned modifiers) {
    if (key_length > key_text_room || code_length > key_text_room) return 0;
    const calcola::BrowserKey key{{key_texts, key_length}, {key_texts + key_text_room, code_length}, modifiers};
    return web_host().press(key) ? 1 : 0;
}

// The Asyncify data, set up for one unwind.
CALCOLA_EXPORT(calcola_asyncify_data) AsyncifyData* calcola_asyncify_data() {
    asyncify_data.next = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(asyncify_data.stack));
    asyncify_data.end =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(asyncify_data.stack) + sizeof asyncify_data.stack);
    return &asyncify_data;
}
