/*
 * Plays scripted keys, input bytes and clock readings to a program and records what it does. Keys
 * gather in one waiting queue, from whose front take_key and wait_key draw. When that queue is
 * empty, wait_key and idle fetch a further burst through next_burst, while take_key just reports
 * that there is none.
 */
#include "scripted/scripted_host.hpp"

namespace calcola {

void ScriptedHost::type(std::vector<KeyEvent> burst) {
    // The flag decides, not the state of the queue: after an empty first burst the second is still
    // held back.
    if (!first_burst_typed_) {
        waiting_.insert(waiting_.end(), burst.begin(), burst.end());
        first_burst_typed_ = true;
    } else {
        bursts_.push_back(std::move(burst));
    }
}

void ScriptedHost::type_text(std::string_view text) {
    std::vector<KeyEvent> burst;
    for (const char c : text) burst.push_back(KeyEvent::character(static_cast<std::uint8_t>(c)));
    type(std::move(burst));
}

// One burst is held at a time: a second call replaces one that has not arrived yet.
void ScriptedHost::type_during_pause(int millisecond, std::vector<KeyEvent> burst) {
    pause_burst_ = std::move(burst);
    pause_burst_millisecond_ = millisecond;
}

void ScriptedHost::pause(int milliseconds) {
    // A burst set for 50 ms stays held through a pause of 49 and arrives in one of 50.
    if (pause_burst_.empty() || milliseconds < pause_burst_millisecond_) return;
    waiting_.insert(waiting_.end(), pause_burst_.begin(), pause_burst_.end());
    pause_burst_.clear();
}

std::optional<std::uint8_t> ScriptedHost::read_input_byte() {
    if (input_position_ == input_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(input_[input_position_++]);
}

void ScriptedHost::present(const Screen& screen) { shown_ = screen; }

bool ScriptedHost::next_burst() {
    if (!pause_burst_.empty()) {  // its pause was too short for it: it comes now
        waiting_.insert(waiting_.end(), pause_burst_.begin(), pause_burst_.end());
        pause_burst_.clear();
        return true;
    }
    if (bursts_.empty()) return false;
    waiting_.insert(waiting_.end(), bursts_.front().begin(), bursts_.front().end());
    bursts_.pop_front();
    return true;
}

std::optional<KeyEvent> ScriptedHost::take_key() {
    if (waiting_.empty()) return std::nullopt;
    const KeyEvent key = waiting_.front();
    waiting_.pop_front();
    return key;
}

KeyEvent ScriptedHost::wait_key() {
    // Taken before any burst is fetched, so one wait records one screen, even if the loop passes
    // over empty bursts.
    if (waiting_.empty()) screens_at_waits_.push_back(shown_);
    while (waiting_.empty()) {
        if (!next_burst()) throw ScriptExhausted{};
    }
    return *take_key();
}

void ScriptedHost::idle() {
    if (waiting_.empty() && !next_burst()) throw ScriptExhausted{};
}

void ScriptedHost::discard_type_ahead() {
    discarded_keys_ += static_cast<int>(waiting_.size());
    waiting_.clear();
}

TimeOfDay ScriptedHost::time_of_day() {
    if (clock_.empty()) return {12, 0, 0, 0};
    // The last reading repeats once the list is used up.
    const TimeOfDay reading = clock_[std::min(clock_reads_, clock_.size() - 1)];
    ++clock_reads_;
    return reading;
}

CStorage<double> ScriptedHost::allocate_doubles(std::size_t count) {
    if (refuse_storage_) return nullptr;
    return allocate_zeroed<double>(count);
}

void ScriptedHost::end(int exit_status) {
    // Recorded before the throw, which leaves the function.
    handed_back_ = true;
    ++ends_;
    throw ProgramEnd{exit_status};
}

}  // namespace calcola
