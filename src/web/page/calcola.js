// The page's side of the web host (src/web/web_host.cpp): it runs the
// program's WebAssembly module, shows its screen, hands it the key presses
// and carries out its waits. A wait unwinds the module's stack (Asyncify),
// the page goes back to the browser, and when the key or the time comes the
// stack is rewound into the same call, which then returns: to the program
// the wait is a blocking call like any other host's.
"use strict";
(() => {
    const moduleBase64 = "@CALCOLA_MODULE_BASE64@";

    const rows = 25;
    const columns = 80;
    const lineHeight = 1.2;  // of the font size, as in the style
    const cursorShapes = ["hidden", "underline", "block"];
    const modifierBits = {Shift: 1, Control: 2, Alt: 4, AltGraph: 8, Meta: 16};  // web/browser_keys.hpp

    const page = document.body;
    const display = document.getElementById("display");
    const screen = document.getElementById("screen");
    const cursor = document.getElementById("cursor");
    const status = document.getElementById("status");
    const restart = document.getElementById("restart");
    const decoder = new TextDecoder();
    const encoder = new TextEncoder();

    // What the module's end_program throws: it leaves the module's stack.
    class ProgramEnd {
        constructor(exitStatus) { this.exitStatus = exitStatus; }
    }

    function moduleBytes() {
        const text = atob(moduleBase64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        return bytes;
    }

    // The screen as the module presents it: its 25 rows as text, and the
    // cursor over its cell, an underline or the lower half of the cell.
    function showScreen(text, row, column, shape) {
        if (screen.textContent !== text) screen.textContent = text;
        showCursor(row, column, cursorShapes[shape] || "hidden");
    }

    function showCursor(row, column, shape) {
        cursor.className = shape;
        if (shape === "hidden") return;
        const height = shape === "block" ? lineHeight / 2 : lineHeight / 8;
        cursor.style.left = `${column - 1}ch`;
        cursor.style.top = `${(row * lineHeight - height).toFixed(3)}em`;
        cursor.style.height = `${height.toFixed(3)}em`;
    }

    let audio = null;
    function ringBell() {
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
            // No sound to be had: the bell is silent.
        }
    }

    function hundredthsOfDay() {
        const now = new Date();
        const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
        return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
    }

    // One run of the program, in an instance of the module of its own.
    class Run {
        constructor() {
            this.exports = null;
            this.data = 0;          // the Asyncify data of the wait in progress
            this.waiting = null;    // "key" or "time" while the module is suspended
            this.rewinding = false;
            this.timer = null;
            this.warmedUp = false;  // the kernel run once ahead of the program's need
        }

        imports() {
            return {
                calcola_page: {
                    show_screen: (text, length, row, column, shape) =>
                        showScreen(decoder.decode(this.bytes(text, length)), row, column, shape),
                    wait_for_key: (milliseconds) => this.wait("key", milliseconds),
                    sleep: (milliseconds) => this.wait("time", milliseconds),
                    ring_bell: ringBell,
                    write_output: (bytes, length) => console.log(decoder.decode(this.bytes(bytes, length))),
                    hundredths_of_day: hundredthsOfDay,
                    end_program: (exitStatus) => { throw new ProgramEnd(exitStatus); },
                },
            };
        }

        bytes(address, length) {
            return new Uint8Array(this.exports.memory.buffer, address >>> 0, length >>> 0);
        }

        async start(module) {
            const instance = await WebAssembly.instantiate(module, this.imports());
            this.exports = instance.exports;
            this.exports._initialize();
            this.enter();
        }

        // Runs the module until it ends or suspends at a wait.
        enter() {
            page.dataset.state = "running";
            try {
                this.exports.calcola_run();
            } catch (error) {
                this.finish(error);
                return;
            }
            if (this.exports.asyncify_get_state() !== 1) {
                this.finish(new Error("the program returned without ending"));
                return;
            }
            this.exports.asyncify_stop_unwind();
            page.dataset.state = this.waiting === "key" ? "waiting" : "pausing";
            if (!this.warmedUp) {
                this.warmedUp = true;
                setTimeout(() => this.exports.calcola_warm_up(), 0);
            }
        }

        // A wait of the module: unwinds it, or, as it is rewound, returns.
        wait(kind, milliseconds) {
            if (this.rewinding) {
                this.exports.asyncify_stop_rewind();
                this.rewinding = false;
                return;
            }
            this.waiting = kind;
            this.data = this.exports.calcola_asyncify_data();
            this.exports.asyncify_start_unwind(this.data);
            if (milliseconds >= 0) this.timer = setTimeout(() => this.resume(), milliseconds);
        }

        resume() {
            clearTimeout(this.timer);
            this.timer = null;
            if (this.waiting === null) return;
            this.waiting = null;
            this.exports.asyncify_start_rewind(this.data);
            this.rewinding = true;
            this.enter();
        }

        // A key press: true when it is a key of the program, which then
        // takes it into its type-ahead buffer. A wait for a key ends.
        press(key, code, modifiers) {
            if (this.exports === null || page.dataset.state === "ended") return false;
            const texts = this.exports.calcola_key_texts() >>> 0;
            const room = this.exports.calcola_key_text_room() >>> 0;
            const memory = new Uint8Array(this.exports.memory.buffer);
            const keyText = encoder.encodeInto(key, memory.subarray(texts, texts + room));
            const codeText = encoder.encodeInto(code, memory.subarray(texts + room, texts + 2 * room));
            if (keyText.read < key.length || codeText.read < code.length) return false;
            const taken = this.exports.calcola_key_down(keyText.written, codeText.written, modifiers) !== 0;
            if (taken && this.waiting === "key") {
                clearTimeout(this.timer);
                this.timer = setTimeout(() => this.resume(), 0);
            }
            return taken;
        }

        finish(error) {
            clearTimeout(this.timer);
            showCursor(0, 0, "hidden");
            page.dataset.state = "ended";
            if (error instanceof ProgramEnd) {
                page.dataset.exitStatus = String(error.exitStatus);
                status.textContent = "Il programma è terminato.";
            } else {
                page.dataset.exitStatus = "";
                status.textContent = `Il programma si è fermato per un errore (${error}).`;
            }
            restart.hidden = false;
            restart.focus();
        }
    }

    const compiled = WebAssembly.compile(moduleBytes());
    let run = null;

    function start() {
        restart.hidden = true;
        status.textContent = "";
        delete page.dataset.exitStatus;
        screen.textContent = Array(rows).fill(" ".repeat(columns)).join("\n");
        run = new Run();
        compiled.then((module) => run.start(module)).catch((error) => {
            page.dataset.state = "ended";
            status.textContent = `Questo browser non può eseguire calcola (${error}).`;
        });
    }

    function modifiersOf(event) {
        let bits = 0;
        for (const [name, bit] of Object.entries(modifierBits)) {
            if (event.getModifierState(name)) bits |= bit;
        }
        return bits;
    }

    function textSelected() {
        const selection = window.getSelection();
        return selection !== null && !selection.isCollapsed;
    }

    document.addEventListener("keydown", (event) => {
        if (run === null || event.isComposing) return;
        // Ctrl+C copies what is selected; without a selection it is the key.
        const copyKey = event.key === "c" || event.key === "C" || event.code === "KeyC";
        if (event.ctrlKey && !event.altKey && copyKey && textSelected()) return;
        if (run.press(event.key, event.code, modifiersOf(event))) event.preventDefault();
    });

    // Pasted text is typed, character by character; a line break is Enter.
    document.addEventListener("paste", (event) => {
        if (run === null) return;
        const text = event.clipboardData.getData("text/plain").replace(/\r\n?/g, "\n");
        for (const character of text) {
            const key = character === "\n" ? "Enter" : character === "\t" ? "Tab" : character;
            run.press(key, "", 0);
        }
        event.preventDefault();
    });

    // The grid keeps its 80 x 25 cells and is scaled to the window as a whole,
    // with its margin (a character's width on each side, 0.4 of a row's
    // height above and below).
    function fitToWindow() {
        const probe = document.createElement("span");
        probe.textContent = "0".repeat(columns);
        probe.style.fontSize = "100px";
        probe.style.position = "absolute";
        probe.style.visibility = "hidden";
        display.appendChild(probe);
        const widthAt100 = probe.getBoundingClientRect().width;
        probe.remove();
        const footer = document.getElementById("footer").getBoundingClientRect().height;
        const byWidth = (window.innerWidth * 0.98 * 100) / (widthAt100 * (columns + 2) / columns);
        const byHeight = (window.innerHeight - footer) * 0.98 / (rows * lineHeight + 0.8);
        display.style.fontSize = `${Math.max(4, Math.min(byWidth, byHeight))}px`;
    }

    restart.addEventListener("click", () => {
        start();
        screen.focus();
    });
    window.addEventListener("resize", fitToWindow);
    fitToWindow();
    screen.focus();
    start();
})();
