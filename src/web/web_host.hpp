#pragma once

#include <string>

#include "console/host.hpp"
#include "web/browser_keys.hpp"
#include "web/scrolled_rows.hpp"
#include "web/type_ahead.hpp"

namespace calcola {

// The host in a web page: the screen is drawn by the page's script as text,
// the keyboard is the page's key presses, kept in a type-ahead buffer, and
// both standard streams are the console (there are no others). Every row
// that scrolls off the top goes to the page, which keeps it above the screen
// as a terminal keeps its scrollback. The waits are the page's own
// (page_imports.hpp). The evaluation runs on one core (OneLane,
// parallel/compute_services.hpp).
class WebHost : public Host {
  public:
    WebHost();

    // A key press from the page: true when it is a key event of the run
    // time (the page then keeps the browser from acting on it), which joins
    // the type-ahead buffer.
    bool press(const BrowserKey& key);

    bool input_is_console() override { return true; }
    bool output_is_console() override { return true; }
    void write_output(std::string_view bytes) override;
    std::optional<std::uint8_t> read_input_byte() override { return std::nullopt; }
    bool input_ready() override { return false; }
    void present(const Screen& screen) override;
    void leaving_row(const Screen& screen) override { keep_scrolled_rows(screen); }
    std::optional<KeyEvent> take_key() override { return type_ahead_.pop(); }
    KeyEvent wait_key() override;
    void idle() override;
    void discard_type_ahead() override { type_ahead_.clear(); }
    TimeOfDay time_of_day() override;
    void pause(int milliseconds) override;
    CStorage<double> allocate_doubles(std::size_t count) override;
    [[noreturn]] void end(int exit_status) override;

  private:
    void keep_scrolled_rows(const Screen& screen);
    void send_kept_rows();

    TypeAhead type_ahead_;
    ScrolledRows scrolled_rows_;
    // The rows that have left the screen and not yet gone to the page, a
    // few screens' worth at a time: their room is taken at the start.
    std::string kept_rows_;
    int kept_count_ = 0;
    std::string screen_text_;  // the text of one screen, its room taken at the start
};

}  // namespace calcola
