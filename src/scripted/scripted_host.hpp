#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/host.hpp"

namespace calcola {

// A host for tests: keys and input bytes come from a script, output and
// the shown screen are recorded.
//
// Keys arrive in bursts. The keys of the current burst are waiting (type-
// ahead); the next burst arrives only when the program waits for a key or
// idles, as if the user typed it after a pause. Running out of script while
// the program waits throws ScriptExhausted, so that a test never hangs.
// The end of the program throws ProgramEnd, for run_program to return.
class ScriptedHost : public Host {
  public:
    struct ScriptExhausted {};

    ScriptedHost(bool input_console, bool output_console)
        : input_console_(input_console), output_console_(output_console) {}

    // Script
    // The first burst is typed before the program starts; each later one
    // after the program has waited for a key once more.
    void type(std::vector<KeyEvent> burst);
    void type_text(std::string_view text);  // one burst, a character event per byte
    // A burst typed `millisecond` ms into the program's next pause: it
    // arrives during that pause when the pause lasts that long, else as the
    // next burst, when the program next waits for a key.
    void type_during_pause(int millisecond, std::vector<KeyEvent> burst);
    void feed_input(std::string_view bytes) { input_.append(bytes); }
    void set_clock(std::vector<TimeOfDay> readings) { clock_ = std::move(readings); }
    void refuse_storage() { refuse_storage_ = true; }

    // Record
    const std::string& output() const { return output_; }
    const Screen& shown() const { return shown_; }
    bool handed_back() const { return handed_back_; }
    int ends() const { return ends_; }  // calls of end: a second one comes from an ending cut short
    int discarded_keys() const { return discarded_keys_; }
    std::size_t bursts_left() const { return bursts_.size() + (pause_burst_.empty() ? 0 : 1); }
    // The screen as shown each time the program waited for the next burst.
    const std::vector<Screen>& screens_at_waits() const { return screens_at_waits_; }

    // Host
    bool input_is_console() override { return input_console_; }
    bool output_is_console() override { return output_console_; }
    void write_output(std::string_view bytes) override { output_.append(bytes); }
    std::optional<std::uint8_t> read_input_byte() override;
    bool input_ready() override { return true; }
    void present(const Screen& screen) override;
    std::optional<KeyEvent> take_key() override;
    KeyEvent wait_key() override;
    void idle() override;
    void discard_type_ahead() override;
    TimeOfDay time_of_day() override;
    void pause(int milliseconds) override;
    CStorage<double> allocate_doubles(std::size_t count) override;
    [[noreturn]] void end(int exit_status) override;

  private:
    bool next_burst();

    bool input_console_;
    bool output_console_;
    std::deque<std::vector<KeyEvent>> bursts_;
    std::deque<KeyEvent> waiting_;
    std::vector<KeyEvent> pause_burst_;  // typed during the next pause
    int pause_burst_millisecond_ = 0;
    bool first_burst_typed_ = false;
    std::string input_;
    std::size_t input_position_ = 0;
    std::vector<TimeOfDay> clock_;
    std::size_t clock_reads_ = 0;
    bool refuse_storage_ = false;
    std::string output_;
    Screen shown_;
    bool handed_back_ = false;
    int ends_ = 0;
    int discarded_keys_ = 0;
    std::vector<Screen> screens_at_waits_;
};

}  // namespace calcola
