#pragma once

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/line_editor.hpp"
#include "console/termination.hpp"

namespace calcola {

class Host;

// The console run time as the calculator sees it: one console state, the
// keyboard, the editor and the ways to end, over one host. Built by the
// start-up checks, which ask the host once which streams are the console.
struct Runtime {
    explicit Runtime(Host& host_device);

    Host& host;
    Console console;
    Keyboard keyboard;
    Termination termination;
    LineEditor editor;
};

}  // namespace calcola
