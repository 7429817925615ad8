#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator/program.hpp"
#include "host/scripted_host.hpp"
#include "screen_text.hpp"

namespace calcola {
namespace {

using testing::row_text;

const std::string title = " ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------";
const std::string prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ? ";

TEST(Dialogue, RequestOf100OnTheConsoleScreen) {
    ScriptedHost host(true, true);
    host.type_text("100\r");
    host.type_text("x");
    ASSERT_EQ(run_program(host), 0);
    EXPECT_TRUE(host.handed_back());

    const std::vector<std::string> expected = {
        "",
        title,
        "",
        prompt + "100",
        "",
        "",
        "",
        "VALORE DEL NUMERO e con almeno 100 CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:",
        "",
        "  e = 2. 7182818 2845904 5235360 2874713 5266249 7757247 0936999 5957496 6967627",
        " 7240766 3035354 7594571 3821785 2516642 7427466",
        "",
        "N\xF8 DI DECIMALI ESATTI DI e: 105",
        "",
        "TEMPO DI CALCOLO: 0 sec.",
        std::string(70, '-'),
        "",
        " SE VUOI USCIRE PREMI IL TASTO Invio",
    };
    const Screen& screen = host.shown();
    for (int row = 1; row <= screen_rows; ++row) {
        const std::string want = row <= static_cast<int>(expected.size()) ? expected[row - 1] : "";
        EXPECT_EQ(row_text(screen, row), want) << "row " << row;
    }
    EXPECT_EQ(screen.cursor_row(), 19);
    EXPECT_EQ(screen.column_counter(), 1);
    EXPECT_EQ(screen.cursor_shape(), CursorShape::hidden);
    EXPECT_EQ(host.output(), "") << "nothing but the bell reaches standard output in screen mode";
}

}  // namespace
}  // namespace calcola
