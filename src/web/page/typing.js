// From the person to the program. Key presses are taken anywhere in the page
// except on its controls, whose keys are their own (the page's shortcuts
// work there too); text that reaches the
// keyboard's editable element without a key of its own (a phone's keyboard,
// composed or predicted text, an input method) and pasted text are typed
// character by character, so that the program gathers them as it gathers
// fast typing. The page's own shortcuts are combinations that give the
// program no key.

// The page's shortcuts: Ctrl+Alt with a letter gives the program nothing,
// nor do Shift with the page keys (Shift+PgUp scrolls, as in a terminal).
const pageShortcuts = [
    {key: "s", ctrl: true, alt: true, action: "save"},
    {key: "c", ctrl: true, alt: true, action: "copy"},
    {key: "PageUp", shift: true, action: "pageUp"},
    {key: "PageDown", shift: true, action: "pageDown"},
    {key: "Home", shift: true, action: "top"},
    {key: "End", shift: true, action: "bottom"},
];

// What the editable element's input events stand for, besides text.
const inputKeys = {
    insertLineBreak: "Enter",
    insertParagraph: "Enter",
    deleteContentBackward: "Backspace",
    deleteContentForward: "Delete",
};
const textInputs = new Set(["insertText", "insertReplacementText", "insertFromDrop", "insertFromPaste"]);

function shortcutOf(event) {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const found = pageShortcuts.find((shortcut) => shortcut.key === key && !!shortcut.ctrl === event.ctrlKey &&
        !!shortcut.alt === event.altKey && !!shortcut.shift === event.shiftKey && !event.metaKey);
    return found ? found.action : null;
}

// Ctrl+V, Cmd+V, Shift+Insert (and Ctrl+Shift+V): left to the browser,
// whose paste event brings the text.
function isPasteKey(event) {
    const v = event.key === "v" || event.key === "V" || event.code === "KeyV";
    if (v && event.ctrlKey !== event.metaKey && !event.altKey) return true;
    return event.key === "Insert" && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}

function textSelected() {
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed;
}

function onControl(target) {
    return target instanceof Element && target.closest("button, a, input, select") !== null;
}

// A key press: the page's shortcut, the browser's own (paste, copy of a
// selection, Shift+Tab out of the screen), or the program's key.
function keyDown(event, to) {
    // A key whose text an input method is composing comes by input events.
    if (event.isComposing || event.key === "Process" || event.key === "Unidentified") return;
    const action = shortcutOf(event);
    if (action !== null) {
        event.preventDefault();
        to.act(action);
        return;
    }
    if (onControl(event.target) || isPasteKey(event)) return;
    // Ctrl+C copies what is selected; without a selection it is the key.
    const copyKey = event.key === "c" || event.key === "C" || event.code === "KeyC";
    if (event.ctrlKey && !event.altKey && copyKey && textSelected()) return;
    // Shift+Tab leaves the screen for the page's controls; Tab is the program's.
    if (event.key === "Tab" && event.shiftKey && !event.ctrlKey && !event.altKey) return;
    if (to.press(event.key, event.code, modifiersOf(event))) {
        event.preventDefault();
        to.typed();
    }
}

// What reaches the editable element: keys without a key press of their own
// (Enter, Backspace), text, and composed text once it is committed.
function listenForInput(keyboard, type, to) {
    keyboard.addEventListener("beforeinput", (event) => {
        // Composition cannot be cancelled: its text is taken when it ends.
        if (event.isComposing || event.inputType.startsWith("insertComposition") || !event.cancelable) return;
        event.preventDefault();
        const key = inputKeys[event.inputType];
        if (key) {
            to.press(key, key, 0);
            to.typed();
        } else if (textInputs.has(event.inputType)) {
            type(event.data ?? (event.dataTransfer ? event.dataTransfer.getData("text/plain") : ""));
        }
    });
    keyboard.addEventListener("compositionend", () => takeText(keyboard, type));
    keyboard.addEventListener("input", (event) => {
        if (!event.isComposing) takeText(keyboard, type);
    });
}

// `to` is what the page does with them: press(key, code, modifiers) (true
// when the program took the key), act(action) for a shortcut, typed() after
// every key or text given to the program.
function listenForTyping(keyboard, to) {
    const type = (text) => {
        for (const character of text.replace(/\r\n?/g, "\n")) {
            if (character === "\n") to.press("Enter", "Enter", 0);
            else if (character === "\t") to.press("Tab", "Tab", 0);
            else to.press(character, "", 0);
        }
        to.typed();
    };
    document.addEventListener("keydown", (event) => keyDown(event, to));
    document.addEventListener("paste", (event) => {
        if (onControl(event.target)) return;
        event.preventDefault();
        type(event.clipboardData.getData("text/plain"));
    });
    listenForInput(keyboard, type, to);
}

// Whatever text the editable element holds is typed, and the element emptied.
function takeText(keyboard, type) {
    const text = keyboard.value;
    keyboard.value = "";
    if (text !== "") type(text);
}
