// Bytes sent to the terminal for the whole dialogue on the screen, against
// the characters the program writes: the display of 49999 decimals, then the
// paged display of 2501 with one stop.
#include <cstdio>
#include <string>

#include "calculator/calculator.hpp"
#include "posix/terminal/terminal_display.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "scripted/scripted_host.hpp"
#include "scripted/scripted_workers.hpp"
#include "terminal/terminal_renderer.hpp"

namespace {

using namespace calcola;

// The scripted host, with every presented screen rendered as the terminal
// host renders it on a terminal of 80 x 25, and drawn too where rows would
// leave its scrollback unseen.
class RenderingHost : public ScriptedHost {
  public:
    RenderingHost() : ScriptedHost(true, true) { renderer_.set_terminal_size(80, 25); }
    void present(const Screen& screen) override {
        ScriptedHost::present(screen);
        render(screen);
    }
    void leaving_row(const Screen& screen) override {
        if (renderer_.would_lose_rows(screen)) render(screen);
    }
    std::size_t terminal_bytes = 0;

  private:
    void render(const Screen& screen) {
        bytes_.clear();
        renderer_.render(screen, bytes_);
        terminal_bytes += bytes_.size();
    }
    TerminalRenderer renderer_{utf8_glyph_table(), TerminalModes(plain_capabilities("xterm-256color"), true),
                               narrow_terminal_notice()};
    std::string bytes_;
};

// The characters the dialogue writes, counted on redirected output.
std::size_t characters_written(const std::string& typed) {
    ScriptedHost host(false, false);
    host.feed_input(typed);
    ScriptedCompute compute;
    run_program(host, compute);
    std::size_t characters = 0;
    for (const char c : host.output()) characters += c != '\r' && c != '\n';
    return characters;
}

void measure(const char* name, const std::string& entries, int keys_after) {
    RenderingHost host;
    host.type({});
    for (std::size_t start = 0; start < entries.size();) {
        const std::size_t end = entries.find('\r', start) + 1;
        host.type_text(entries.substr(start, end - start));
        start = end;
    }
    for (int i = 0; i < keys_after; ++i) host.type_text("k");
    ScriptedCompute compute;
    run_program(host, compute);
    std::printf("%-28s %8zu characters written, %8zu bytes sent to the terminal\n", name,
                characters_written(entries + std::string(static_cast<std::size_t>(keys_after), 'k')),
                host.terminal_bytes);
}

}  // namespace

int main() {
    measure("49999, all digits scrolling", "49999\r\r", 1);
    measure("2501, paged (one stop)", "2501\r123\r", 2);
    measure("100", "100\r", 1);
}
