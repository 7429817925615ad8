#include "console/termination.hpp"

#include "console/console.hpp"
#include "console/host.hpp"
#include "console/keyboard.hpp"
#include "console/texts.hpp"

namespace calcola {
namespace {

void put_hex4(Console& console, std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        console.put_char(static_cast<std::uint8_t>(digits[(value >> shift) & 0xF]));
    }
}

}  // namespace

Termination::Termination(Host& host, Console& console, Keyboard& keyboard, bool keyboard_and_screen_are_console,
                         CodeLocation storage_site)
    : host_(host),
      console_(console),
      keyboard_(keyboard),
      key_prompt_allowed_(keyboard_and_screen_are_console),
      storage_site_(storage_site),
      ending_reserve_(allocate_unfilled<char>(ending_reserve_bytes)) {}

void Termination::begin_ending(int code) {
    ending_ = true;
    pending_error_code_ = code;
}

void Termination::end_program() {
    begin_ending(0);
    closing_steps();
}

void Termination::raise_error(int code, CodeLocation where) {
    begin_ending(code);
    // Written byte by byte, without the fit rule: the report is never moved
    // to a new row as a whole, whatever stands on the row already.
    console_.newline();
    console_.put_bytes(error_text(code));
    console_.put_bytes(text::report_in);
    console_.put_bytes(text::report_module);
    console_.put_bytes(text::report_module_name);
    console_.put_bytes(text::report_at_address);
    put_hex4(console_, where.block);
    console_.put_char(':');
    put_hex4(console_, where.offset);
    console_.newline();
    closing_steps();
}

void Termination::break_program() {
    begin_ending(error_code::break_key);
    keyboard_.discard_type_ahead();
    console_.put_bytes(text::break_message);
    closing_steps();
}

void Termination::out_of_memory() {
    ending_reserve_.reset();
    if (ending_) host_.end(0);
    raise_error(error_code::out_of_memory, storage_site_);
}

void Termination::show_key_prompt() {
    console_.newline();
    console_.put_bytes(text::key_prompt);
    console_.present();
    // A short pause, so that a key still held down from before the report
    // does not end the program before the prompt can be read.
    host_.pause(200);
    keyboard_.discard_type_ahead();
    keyboard_.read_key();
    console_.newline();
}

void Termination::closing_steps() {
    if (pending_error_code_ != 0 && key_prompt_allowed_) show_key_prompt();
    console_.present();
    host_.end(0);
    // The compiler does not carry [[noreturn]] through a virtual call.
    __builtin_unreachable();
}

}  // namespace calcola
