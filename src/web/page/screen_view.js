// The screen as the module presents it: its 25 rows as text, the cursor over
// its cell (an underline, or in insert mode the lower half of the cell in
// inverse video, which leaves the character readable), the keyboard's
// editable element on the cursor's cell (where a phone's keyboard shows what
// is being composed), and the cursor's row and column in words.
const screenRows = 25;
const screenColumns = 80;
const windowRows = 24;    // the rows that scroll; row 25 stays
const lineHeight = 1.2;   // of the font size, as in the style
const cursorShapes = ["hidden", "underline", "block"];

class ScreenView {
    constructor(elements) {
        this.screen = elements.screen;
        this.cursor = elements.cursor;
        this.keyboardPlace = elements.keyboardPlace;
        this.position = elements.position;
        this.shown = {text: "", row: 1, column: 1, shape: 0, entryRow: 0, entryColumn: 0};
        this.clear();
    }

    clear() {
        this.show({text: Array(screenRows).fill(" ".repeat(screenColumns)).join("\n"), row: 1, column: 1, shape: 0,
                   entryRow: 0, entryColumn: 0});
    }

    show(shown) {
        this.shown = shown;
        if (this.screen.textContent !== shown.text) this.screen.textContent = shown.text;
        this.showCursor(shown.row, shown.column, cursorShapes[shown.shape] || "hidden");
    }

    showCursor(row, column, shape) {
        this.cursor.className = shape;
        this.keyboardPlace.style.left = `${column - 1}ch`;
        this.keyboardPlace.style.top = `${((row - 1) * lineHeight).toFixed(3)}em`;
        this.position.textContent = shape === "hidden" ? "Cursore nascosto."
            : `Cursore alla riga ${row}, colonna ${column}${shape === "block" ? ", inserimento" : ""}.`;
        if (shape === "hidden") return;
        const height = shape === "block" ? lineHeight / 2 : lineHeight / 8;
        this.cursor.style.left = `${column - 1}ch`;
        this.cursor.style.top = `${(row * lineHeight - height).toFixed(3)}em`;
        this.cursor.style.height = `${height.toFixed(3)}em`;
    }

    hideCursor() { this.showCursor(this.shown.row, this.shown.column, "hidden"); }

    cursorVisible() { return this.cursor.className !== "hidden"; }

    // The rows as shown: row 1 first, each of 80 characters.
    rows() { return this.shown.text.split("\n"); }
}
