#pragma once

#include <new>

#include "console/console.hpp"
#include "console/error_messages.hpp"
#include "console/keyboard.hpp"
#include "console/line_editor.hpp"
#include "console/termination.hpp"

namespace calcola {

class Host;

// The console run time as the calculator sees it: one console state, the
// keyboard, the editor and the ways to end, over one host. Built by the
// start-up checks, which ask the host once which streams are the console.
//
// While it exists, an allocation that fails anywhere in the process ends
// the run with "Out of memory" at `storage_site` (Termination::out_of_memory)
// instead of throwing; the digit array's creation alone has a failure of its
// own. Only the thread that runs the calculator allocates during the run.
struct Runtime {
    explicit Runtime(Host& host_device, CodeLocation storage_site = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Host& host;
    Console console;
    Keyboard keyboard;
    Termination termination;
    LineEditor editor;

  private:
    std::new_handler previous_new_handler_;
    Runtime* previous_runtime_;
};

}  // namespace calcola
