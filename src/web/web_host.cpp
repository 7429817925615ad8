/*
 * Connects the run time to the page: key presses become events in a buffer, and screens go out as
 * UTF-8 text. Rows that scroll off are gathered in a batch, which is sent before the next screen
 * is shown, so the page gets its scrollback in order. The waits suspend the module, and press
 * fills the buffer meanwhile.
 */
#include "web/web_host.hpp"

#include "web/page_imports.hpp"
#include "web/screen_text.hpp"

namespace calcola {
namespace {

constexpr int idle_milliseconds = 100;
constexpr char bell = 7;
constexpr int hundredths_per_second = 100;
constexpr int kept_rows_room = 4 * window_rows;

// The first cell of the entry being edited, column 0 when there is none. An
// entry begun on a full row starts on the next one, where the wrap takes
// its first byte.
struct EntryCell {
    int row = 0;
    int column = 0;
};

EntryCell entry_cell(const Screen& screen) {
    const std::optional<EntryPlace> entry = screen.entry_start();
    if (!entry) return {};
    if (entry->column_counter == row_full) return {entry->row + 1, 1};
    return {entry->row, entry->column_counter};
}

}  // namespace

WebHost::WebHost() {
    screen_text_.reserve(screen_text_capacity);
    kept_rows_.reserve(kept_rows_room * (row_text_capacity + 1));
}

// An event that the full buffer drops still gives true, so the browser does not act on that key
// either.
bool WebHost::press(const BrowserKey& key) {
    const std::optional<KeyEvent> event = key_event_for(key);
    if (!event) return false;
    type_ahead_.push(*event);
    return true;
}

void WebHost::write_output(std::string_view bytes) {
    // Output is in screen mode: the only byte the run time sends here is the
    // bell; anything else is passed on as it comes.
    std::size_t start = 0;
    // The loop goes one step past the last byte, so that the end closes a run as a bell does:
    // "ab", bell, "c" sends "ab", rings, then sends "c".
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != bell) continue;
        if (i > start) calcola_page_write_output(bytes.data() + start, i - start);
        if (i < bytes.size()) calcola_page_ring_bell();
        start = i + 1;
    }
}

void WebHost::present(const Screen& screen) {
    keep_scrolled_rows(screen);
    send_kept_rows();
    write_screen_text(screen, screen_text_);
    const EntryCell entry = entry_cell(screen);
    calcola_page_show_screen(screen_text_.data(), screen_text_.size(), screen.cursor_row(), screen.cursor_column(),
                             static_cast<int>(screen.cursor_shape()), entry.row, entry.column);
}

void WebHost::keep_scrolled_rows(const Screen& screen) {
    scrolled_rows_.look(screen, [this](const std::array<std::uint8_t, screen_width>& cells) {
        // Sending a full batch first keeps the text within its reserved room; the count is then 0,
        // so the new batch starts without a line feed.
        if (kept_count_ == kept_rows_room) send_kept_rows();
        if (kept_count_ > 0) kept_rows_ += '\n';
        append_row_text(cells, kept_rows_);
        ++kept_count_;
    });
}

void WebHost::send_kept_rows() {
    if (kept_count_ == 0) return;
    calcola_page_keep_rows(kept_rows_.data(), kept_rows_.size());
    kept_rows_.clear();
    kept_count_ = 0;
}

KeyEvent WebHost::wait_key() {
    for (;;) {
        // The buffer is looked at before each wait, so a key pressed earlier is returned without
        // waiting.
        if (std::optional<KeyEvent> key = take_key()) return *key;
        calcola_page_wait_for_key(-1);
    }
}

void WebHost::idle() {
    if (type_ahead_.empty()) calcola_page_wait_for_key(idle_milliseconds);
}

TimeOfDay WebHost::time_of_day() {
    // For example, 4,530,025 leaves 25 hundredths; 45,300 seconds leave 0; 755 minutes leave 35
    // and make 12 hours: 12:35:00.25.
    int hundredths = calcola_page_hundredths_of_day();
    TimeOfDay time;
    time.hundredths = hundredths % hundredths_per_second;
    hundredths /= hundredths_per_second;
    time.seconds = hundredths % 60;
    hundredths /= 60;
    time.minutes = hundredths % 60;
    time.hours = hundredths / 60;
    return time;
}

void WebHost::pause(int milliseconds) { calcola_page_sleep(milliseconds); }

CStorage<double> WebHost::allocate_doubles(std::size_t count) { return allocate_zeroed<double>(count); }

void WebHost::end(int exit_status) {
    // No present follows to send the rows still kept, and the call after this one does not return.
    send_kept_rows();
    calcola_page_end_program(exit_status);
}

}  // namespace calcola
