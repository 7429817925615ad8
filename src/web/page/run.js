// One run of the program, in an instance of the WebAssembly module of its
// own: the page's side of the web host (src/web/web_host.cpp). It hands the
// module the key presses and carries out its waits. A wait unwinds the
// module's stack (Asyncify), the page goes back to the browser, and when the
// key or the time comes the stack is rewound into the same call, which then
// returns: to the program the wait is a blocking call like any other host's.

const modifierBits = {Shift: 1, Control: 2, Alt: 4, AltGraph: 8, Meta: 16};  // web/browser_keys.hpp
const asyncifyUnwinding = 1;

// What the module's end_program throws: it leaves the module's stack.
class ProgramEnd {
    constructor(exitStatus) { this.exitStatus = exitStatus; }
}

// The modifier bits of a KeyboardEvent.
function modifiersOf(event) {
    let bits = 0;
    for (const [name, bit] of Object.entries(modifierBits)) {
        if (event.getModifierState(name)) bits |= bit;
    }
    return bits;
}

function hundredthsOfDay() {
    const now = new Date();
    const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
    return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
}

// `host` is what the page does for the run: show(screen), keepRows(rows),
// bell(), waiting(kind) as the module suspends ("key" or "time"), ended(error).
class Run {
    constructor(host) {
        this.host = host;
        this.exports = null;
        this.data = 0;          // the Asyncify data of the wait in progress
        this.waiting = null;    // "key" or "time" while the module is suspended
        this.rewinding = false;
        this.timer = null;
        this.warmedUp = false;  // the kernel run once ahead of the program's need
        this.ended = false;
        this.decoder = new TextDecoder();
        this.encoder = new TextEncoder();
    }

    imports() {
        return {
            calcola_page: {
                show_screen: (text, length, row, column, shape, entryRow, entryColumn) =>
                    this.host.show({text: this.text(text, length), row, column, shape, entryRow, entryColumn}),
                keep_rows: (text, length) => this.host.keepRows(this.text(text, length).split("\n")),
                wait_for_key: (milliseconds) => this.wait("key", milliseconds),
                sleep: (milliseconds) => this.wait("time", milliseconds),
                ring_bell: () => this.host.bell(),
                write_output: (bytes, length) => console.log(this.text(bytes, length)),
                hundredths_of_day: hundredthsOfDay,
                end_program: (exitStatus) => { throw new ProgramEnd(exitStatus); },
            },
        };
    }

    text(address, length) {
        return this.decoder.decode(new Uint8Array(this.exports.memory.buffer, address >>> 0, length >>> 0));
    }

    async start(module) {
        const instance = await WebAssembly.instantiate(module, this.imports());
        this.exports = instance.exports;
        this.exports._initialize();
        this.enter();
    }

    // Runs the module until it ends or suspends at a wait.
    enter() {
        this.host.waiting(null);
        try {
            this.exports.calcola_run();
        } catch (error) {
            this.finish(error);
            return;
        }
        if (this.exports.asyncify_get_state() !== asyncifyUnwinding) {
            this.finish(new Error("the program returned without ending"));
            return;
        }
        this.exports.asyncify_stop_unwind();
        this.host.waiting(this.waiting);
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

    // A key press: true when it is a key of the program, which then takes
    // it into its type-ahead buffer. A wait for a key ends.
    press(key, code, modifiers) {
        if (this.exports === null || this.ended) return false;
        const texts = this.exports.calcola_key_texts() >>> 0;
        const room = this.exports.calcola_key_text_room() >>> 0;
        const memory = new Uint8Array(this.exports.memory.buffer);
        const keyText = this.encoder.encodeInto(key, memory.subarray(texts, texts + room));
        const codeText = this.encoder.encodeInto(code, memory.subarray(texts + room, texts + 2 * room));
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
        this.ended = true;
        this.host.ended(error instanceof ProgramEnd ? error.exitStatus : null, error);
    }
}
