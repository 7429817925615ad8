#include "console/runtime.hpp"

#include <atomic>

#include "console/host.hpp"

namespace calcola {
namespace {

// The run that a failed allocation ends: the one built last. Set with one
// exchange, a write: a read first would map the zero page at this address
// and the write after it fault a second time.
std::atomic<Runtime*> active_runtime{nullptr};

// Called by operator new when it finds no memory; never returns.
void end_for_lack_of_memory() { active_runtime.load()->termination.out_of_memory(); }

}  // namespace

Runtime::Runtime(Host& host_device, CodeLocation storage_site)
    : host(host_device),
      console(host_device, host_device.output_is_console() ? OutputMode::screen : OutputMode::stream),
      keyboard(host_device, console, host_device.input_is_console() ? InputMode::console : InputMode::stream),
      termination(host_device, console, keyboard,
                  console.mode() == OutputMode::screen && keyboard.mode() == InputMode::console, storage_site),
      editor(console, keyboard, termination),
      previous_new_handler_(std::set_new_handler(end_for_lack_of_memory)),
      previous_runtime_(active_runtime.exchange(this)) {}

Runtime::~Runtime() {
    active_runtime.store(previous_runtime_);
    std::set_new_handler(previous_new_handler_);
}

}  // namespace calcola
