#include "console/runtime.hpp"

#include "console/host.hpp"

namespace calcola {

Runtime::Runtime(Host& host_device)
    : host(host_device),
      console(host_device, host_device.output_is_console() ? OutputMode::screen : OutputMode::stream),
      keyboard(host_device, console, host_device.input_is_console() ? InputMode::console : InputMode::stream),
      termination(host_device, console, keyboard,
                  console.mode() == OutputMode::screen && keyboard.mode() == InputMode::console),
      editor(console, keyboard, termination) {}

}  // namespace calcola
