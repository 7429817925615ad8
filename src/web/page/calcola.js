// The page: the program's screen with the scrollback above it, the keyboard,
// the controls (save, copy, the keys that a phone lacks), the log that a
// screen reader reads out, and the runs of the program one after another.
const moduleBase64 = "@CALCOLA_MODULE_BASE64@";
const page = document.body;
const element = (id) => document.getElementById(id);

// The keys that a phone's keyboard lacks, as the page's buttons give them.
const ctrl = modifierBits.Control;
const screenKeys = [
    {label: "Esc", key: "Escape", code: "Escape"},
    {label: "Tab", key: "Tab", code: "Tab"},
    {label: "\u2190", name: "Freccia a sinistra", key: "ArrowLeft", code: "ArrowLeft"},
    {label: "\u2192", name: "Freccia a destra", key: "ArrowRight", code: "ArrowRight"},
    {label: "Home", key: "Home", code: "Home"},
    {label: "Fine", key: "End", code: "End"},
    {label: "Ins", key: "Insert", code: "Insert"},
    {label: "Canc", key: "Delete", code: "Delete"},
    {label: "Legenda", name: "Legenda dei tasti funzione (Ctrl+T)", key: "t", code: "KeyT", modifiers: ctrl},
    {label: "Break", name: "Break (Ctrl+C)", key: "c", code: "KeyC", modifiers: ctrl},
    {label: "Invio", key: "Enter", code: "Enter"},
];

// A phone's keyboard for each wait: digits for an entry (both questions
// want a number), and its Enter key named for what it does there.
const keyboardHints = [
    {entry: true, inputMode: "numeric", enterKey: "go"},
    {entry: false, row: "successivo gruppo di cifre", inputMode: "text", enterKey: "next"},
    {entry: false, inputMode: "text", enterKey: "done"},
];

function moduleBytes() {
    const text = atob(moduleBase64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
}

let audio = null;
function ringBell(terminal) {
    terminal.classList.remove("bell");
    void terminal.offsetWidth;  // the flash starts again
    terminal.classList.add("bell");
    try {
        audio = audio || new AudioContext();
        const tone = audio.createOscillator();
        const volume = audio.createGain();
        tone.frequency.value = 800;
        volume.gain.value = 0.1;
        tone.connect(volume).connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + 0.1);
    } catch (error) {
        // No sound to be had: the flash alone.
    }
}

class Page {
    constructor() {
        this.terminal = element("terminal");
        this.keyboard = element("keyboard");
        this.status = element("status");
        this.restartButton = element("restart");
        this.view = new ScreenView({screen: element("screen"), cursor: element("cursor"),
                                    keyboardPlace: element("keyboard-place"), position: element("position")});
        this.scrollback = new Scrollback(element("history"), Number(page.dataset.scrollbackRows));
        this.announcer = new Announcer(element("log"), (line) => this.lineText(line));
        this.layout = new PageLayout({terminal: this.terminal, controls: [element("bar"), element("keys")],
                                      keys: element("keys"), keyboard: this.keyboard, cursor: element("cursor")});
        this.compiled = WebAssembly.compile(moduleBytes());
        this.run = null;
    }

    // A line of the page: the scrollback's rows, then the screen's window.
    lineText(line) {
        const row = line - this.scrollback.end;
        if (row < 0) return this.scrollback.row(line);
        return row < windowRows ? this.view.rows()[row] : null;
    }

    // What the page does for a run.
    show(shown) {
        const following = this.layout.atBottom();
        this.scrollback.render();
        this.view.show(shown);
        if (following) this.layout.toBottom();
        this.layout.revealCursor();
        this.hintKeyboard(shown);
    }

    keepRows(rows) {
        for (const row of rows) this.scrollback.add(row);
    }

    bell() { ringBell(this.terminal); }

    waiting(kind) {
        page.dataset.state = kind === null ? "running" : kind === "key" ? "waiting" : "pausing";
        if (kind !== "key") return;
        const shown = this.view.shown;
        const base = this.scrollback.end;
        const cursor = {line: base + shown.row - 1, column: shown.column - 1};
        const entry = shown.entryColumn > 0 ? {line: base + shown.entryRow - 1, column: shown.entryColumn - 1} : null;
        this.announcer.waitingAt(cursor, entry);
    }

    ended(exitStatus, error) {
        this.view.hideCursor();
        page.dataset.state = "ended";
        if (exitStatus !== null) {
            page.dataset.exitStatus = String(exitStatus);
            this.status.textContent = "Il programma è terminato.";
        } else {
            page.dataset.exitStatus = "";
            this.status.textContent = `Il programma si è fermato per un errore (${error}).`;
        }
        this.restartButton.hidden = false;
        this.restartButton.focus();
    }

    hintKeyboard(shown) {
        const entry = shown.entryColumn > 0;
        const rows = this.view.rows();
        const hint = keyboardHints.find((h) => h.entry === entry && (!h.row || rows.some((r) => r.includes(h.row))));
        if (this.keyboard.inputMode !== hint.inputMode) this.keyboard.inputMode = hint.inputMode;
        if (this.keyboard.enterKeyHint !== hint.enterKey) this.keyboard.enterKeyHint = hint.enterKey;
    }

    // The runs. The screen that a new run clears goes to the scrollback,
    // as a terminal keeps what was on it.
    start() {
        if (this.run !== null) this.keepScreen();
        this.restartButton.hidden = true;
        this.status.textContent = "";
        delete page.dataset.exitStatus;
        this.view.clear();
        this.announcer.restart(this.scrollback.end);
        this.run = new Run(this);
        this.compiled.then((module) => this.run.start(module)).catch((error) => {
            page.dataset.state = "ended";
            this.status.textContent = `Questo browser non può eseguire calcola (${error}).`;
        });
    }

    keepScreen() {
        const rows = this.view.rows().slice(0, windowRows);
        while (rows.length > 0 && rows[rows.length - 1].trim() === "") rows.pop();
        for (const row of rows) this.scrollback.add(row);
        this.scrollback.render();
        this.layout.toBottom();
    }

    // The controls.
    text() { return runText(this.scrollback, this.view.rows()); }

    save() {
        const name = savedFileName(new Date());
        saveText(this.text(), name);
        this.status.textContent = `Testo salvato nel file ${name}.`;
    }

    async copy() {
        const copied = await copyText(this.text());
        this.status.textContent = copied ? "Testo copiato negli appunti." : "Il browser non ha permesso la copia.";
    }

    act(action) {
        const actions = {
            save: () => this.save(),
            copy: () => this.copy(),
            pageUp: () => this.layout.scrollBy(-1),
            pageDown: () => this.layout.scrollBy(1),
            top: () => this.layout.toTop(),
            bottom: () => this.layout.toBottom(),
        };
        actions[action]();
    }

    press(key, code, modifiers) { return this.run !== null && this.run.press(key, code, modifiers); }

    addScreenKeys(row) {
        for (const screenKey of screenKeys) {
            const button = document.createElement("button");
            button.type = "button";
            button.textContent = screenKey.label;
            if (screenKey.name) button.setAttribute("aria-label", screenKey.name);
            // The keyboard's element keeps the focus, and a phone its keyboard.
            button.addEventListener("pointerdown", (event) => event.preventDefault());
            button.addEventListener("mousedown", (event) => event.preventDefault());
            button.addEventListener("click", () => {
                this.press(screenKey.key, screenKey.code, screenKey.modifiers || 0);
                this.layout.toBottom();
            });
            row.appendChild(button);
        }
    }

    listen() {
        this.addScreenKeys(element("keys"));
        listenForTyping(this.keyboard, {
            press: (key, code, modifiers) => this.press(key, code, modifiers),
            act: (action) => this.act(action),
            typed: () => this.layout.toBottom(),
        });
        // A tap or a click on the screen gives the keyboard the focus (a
        // phone then opens its keyboard), unless it made a selection.
        this.terminal.addEventListener("click", () => {
            if (!textSelected()) this.keyboard.focus({preventScroll: true});
        });
        element("save").addEventListener("click", () => this.save());
        element("copy").addEventListener("click", () => this.copy());
        this.restartButton.addEventListener("click", () => {
            this.start();
            this.keyboard.focus({preventScroll: true});
        });
        this.layout.listen();
    }
}

const calcolaPage = new Page();
calcolaPage.listen();
calcolaPage.keyboard.focus({preventScroll: true});
calcolaPage.start();
