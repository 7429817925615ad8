#pragma once

#include <optional>
#include <string>

#include "console/edit_buffer.hpp"
#include "console/error_messages.hpp"
#include "console/key_event.hpp"

namespace calcola {

class Console;
class Keyboard;
class Termination;

// The line editor: an entry edited in place on the screen model from the
// cursor on, wrapping at column 80 and scrolling like any output.
class LineEditor {
  public:
    LineEditor(Console& console, Keyboard& keyboard, Termination& termination)
        : console_(console), keyboard_(keyboard), termination_(termination) {}

    // Runs until Enter and returns the entry, 0 to 255 bytes. Does not return
    // for the break key, nor at the end of a redirected standard input
    // (reported as an error located at `call_site`).
    std::string edit_line(CodeLocation call_site);

  private:
    struct CellPosition {
        int row;
        int column;
    };

    void start_entry();
    bool act_on(const KeyEvent& key);
    CellPosition position_of(std::size_t index) const;
    void place_before(std::size_t index);
    void put_on_screen(std::uint8_t byte);
    void redisplay(const EditChange& change, std::size_t old_length);
    void place_cursor();
    // The cursor behind the whole entry, which ends there: the screen no
    // longer marks it.
    void move_to_end();
    void enter_pending();
    void apply(EditOperation operation);
    void toggle_legend_row();
    std::optional<KeyEvent> next_key();

    Console& console_;
    Keyboard& keyboard_;
    Termination& termination_;
    bool legend_shown_ = false;

    // State of the entry being edited.
    EditBuffer buffer_;
    std::string pending_;  // typed characters gathered, not yet entered
    int start_row_ = 1;    // where index 0 stands; moves up when the window scrolls
    int start_column_ = 1;
};

}  // namespace calcola
