// The size of the screen on the page. The 80 x 25 grid keeps its cells and
// is scaled as a whole, never reflowed: to fit the window, with the page's
// controls, but never below a legible size in portrait (a phone held
// upright then scrolls sideways to reach all 80 columns); in landscape the
// whole grid fits. The terminal, the scrollback above the screen, is as high
// as the screen and scrolls up into the scrollback.
const legibleFontSize = 12;  // CSS px, in portrait
const marginColumns = 2;     // a character's width on each side
const marginRows = 0.8;      // 0.4 of a row's height above and below

class PageLayout {
    constructor(elements) {
        this.terminal = elements.terminal;
        this.controls = elements.controls;  // what shares the window's height with the terminal
        this.keys = elements.keys;
        this.keyboard = elements.keyboard;
        this.cursor = elements.cursor;
        this.widthAt100 = null;
        this.cursorWasHidden = false;
    }

    // The width of a character at a font size of 100 px.
    characterWidth() {
        if (this.widthAt100 === null) {
            const probe = document.createElement("span");
            probe.textContent = "0".repeat(screenColumns);
            probe.style.fontSize = "100px";
            probe.style.position = "absolute";
            probe.style.visibility = "hidden";
            this.terminal.appendChild(probe);
            this.widthAt100 = probe.getBoundingClientRect().width / screenColumns / 100;
            probe.remove();
        }
        return this.widthAt100;
    }

    fit() {
        const width = document.documentElement.clientWidth;
        const height = window.innerHeight;
        const scrollbar = this.terminal.offsetWidth - this.terminal.clientWidth;
        const others = this.controls.reduce((sum, element) => sum + element.offsetHeight, 0);
        const byWidth = (width * 0.98 - scrollbar) / ((screenColumns + marginColumns) * this.characterWidth());
        const byHeight = ((height - others) * 0.98) / (screenRows * lineHeight + marginRows);
        const portrait = height > width;
        const size = Math.min(byHeight, portrait ? Math.max(byWidth, legibleFontSize) : byWidth);
        this.terminal.style.fontSize = `${Math.max(4, size).toFixed(2)}px`;
    }

    atBottom() {
        const terminal = this.terminal;
        return terminal.scrollTop + terminal.clientHeight >= terminal.scrollHeight - 2;
    }

    toBottom() { this.terminal.scrollTop = this.terminal.scrollHeight; }

    scrollBy(pages) { this.terminal.scrollTop += pages * this.terminal.clientHeight * 0.9; }

    toTop() { this.terminal.scrollTop = 0; }

    // Scrolled sideways, where the grid is wider than the window, so that
    // the cursor is in sight. Once it is hidden (a display, the last wait)
    // the rows' start is what there is to read: the view goes back to the
    // left edge then, once, and leaves the reader free to scroll after.
    revealCursor() {
        const hidden = this.cursor.className === "hidden";
        if (hidden && !this.cursorWasHidden) this.terminal.scrollLeft = 0;
        this.cursorWasHidden = hidden;
        if (hidden) return;
        const terminal = this.terminal.getBoundingClientRect();
        const cursor = this.cursor.getBoundingClientRect();
        const margin = 4 * cursor.width;
        if (cursor.right + margin > terminal.right) {
            this.terminal.scrollLeft += cursor.right + margin - terminal.right;
        } else if (cursor.left - margin < terminal.left) {
            this.terminal.scrollLeft -= terminal.left - cursor.left + margin;
        }
    }

    // While a phone's keyboard covers the lower part of the window, the row
    // of keys stands on it and the cursor's row is kept in sight above.
    followVisualViewport() {
        const viewport = window.visualViewport;
        if (!viewport) return;
        const covered = window.innerHeight - viewport.height - viewport.offsetTop;
        const keyboardOpen = covered > 50 && document.activeElement === this.keyboard;
        this.keys.classList.toggle("on-keyboard", keyboardOpen);
        this.keys.style.top = keyboardOpen ? `${viewport.offsetTop + viewport.height - this.keys.offsetHeight}px` : "";
        if (keyboardOpen) this.keyboard.scrollIntoView({block: "nearest", inline: "nearest"});
    }

    listen() {
        window.addEventListener("resize", () => this.fit());
        if (window.visualViewport) {
            window.visualViewport.addEventListener("resize", () => this.followVisualViewport());
            window.visualViewport.addEventListener("scroll", () => this.followVisualViewport());
        }
        this.fit();
    }
}
