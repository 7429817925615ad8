// The whole text of the page's runs, the scrollback and then the screen, as
// a file or on the clipboard: UTF-8, one line a row, the blanks at the ends
// of rows and the empty rows at the end of the screen dropped. The glyphs are
// those of the screen, code page 437 as the terminal program shows it.
function runText(scrollback, screenRows) {
    const rows = screenRows.map((row) => row.replace(/ +$/, ""));
    while (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
    const parts = scrollback.rows.length === 0 ? rows : [scrollback.text(), ...rows];
    return parts.join("\n") + "\n";
}

function twoDigits(n) { return String(n).padStart(2, "0"); }

// calcola-20261231-154400.txt: the moment of the save, so that saves do
// not overwrite one another.
function savedFileName(now) {
    const day = `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`;
    const time = `${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`;
    return `calcola-${day}-${time}.txt`;
}

function saveText(text, name) {
    const url = URL.createObjectURL(new Blob([text], {type: "text/plain;charset=utf-8"}));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The clipboard's own interface where the browser gives it (a page from a
// server over https, or from disk); else the copy command, on a selection
// of the text made for it.
async function copyText(text) {
    try {
        await navigator.clipboard.writeText(text);
        return true;
    } catch (error) {
        const holder = document.createElement("textarea");
        holder.value = text;
        holder.setAttribute("readonly", "");
        holder.className = "unseen";
        document.body.appendChild(holder);
        holder.select();
        const copied = document.execCommand("copy");
        holder.remove();
        return copied;
    }
}
