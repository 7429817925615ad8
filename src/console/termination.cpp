#include "console/termination.hpp"

#include <array>

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/host.hpp"

namespace calcola {
namespace {

void put_hex4(Console& console, std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        console.put_char(static_cast<std::uint8_t>(digits[(value >> shift) & 0xF]));
    }
}

}  // namespace

void Termination::end_program() {
    pending_error_code_ = 0;
    closing_steps();
}

void Termination::raise_error(int code, CodeLocation where) {
    pending_error_code_ = code;
    // Written byte by byte, without the fit rule: the report is never moved
    // to a new row as a whole, whatever stands on the row already.
    console_.newline();
    console_.put_bytes(error_text(code));
    console_.put_bytes(report_text::in);
    console_.put_bytes(report_text::module);
    console_.put_bytes(report_text::module_name);
    console_.put_bytes(report_text::at_address);
    put_hex4(console_, where.block);
    console_.put_char(':');
    put_hex4(console_, where.offset);
    console_.newline();
    closing_steps();
}

void Termination::break_program() {
    keyboard_.discard_type_ahead();
    pending_error_code_ = error_code::break_key;
    console_.put_bytes(report_text::break_message);
    closing_steps();
}

void Termination::show_key_prompt() {
    console_.newline();
    console_.put_bytes(report_text::key_prompt);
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
    host_.hand_back();
    throw ProgramEnd{0};
}

}  // namespace calcola
