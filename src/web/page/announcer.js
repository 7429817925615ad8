// What a screen reader hears: at each wait for a key, the dialogue written
// since the last one, row by row, added to a log (a live region that reads
// out what is added to it): the questions, the entries once they have
// ended, the count and time lines, the errors, *Break*. Three or more rows
// of digits in a row are told as one summary instead of one announcement
// per row.
//
// Places are a line, counted over the whole page (the scrollback's rows,
// then the screen's text window), and a column from 0.
const digitRow = /^ *(e = \d\. *)?\d{7}( \d{7})* *$/;
const digitStart = /^ *e = \d\. */;
const loggedAnnouncements = 100;

class Announcer {
    // lineText(line): the text of that line, or null where there is none.
    constructor(log, lineText) {
        this.log = log;
        this.lineText = lineText;
        this.line = 0;    // where what has been read out ends
        this.column = 0;
    }

    // A new run: its screen's first line.
    restart(line) {
        this.line = line;
        this.column = 0;
    }

    // The program waits for a key with the cursor at `cursor` ({line,
    // column}); `entry` is where the entry being edited starts, or null.
    // What lies between the end of what was read out and the cursor is read
    // out; during an entry only up to its start, so that the keys typed are
    // not read one by one: the entry is read once it has ended, with what
    // the program wrote after it (*Break*, say).
    waitingAt(cursor, entry) {
        const stop = entry || cursor;
        if (this.line < stop.line || (this.line === stop.line && this.column < stop.column)) {
            this.announce(this.rowsBetween(stop));
            this.line = stop.line;
            this.column = stop.column;
        }
    }

    rowsBetween(stop) {
        const rows = [];
        for (let line = this.line; line <= stop.line; ++line) {
            const text = this.lineText(line) || "";
            const from = line === this.line ? this.column : 0;
            rows.push(line === stop.line ? text.slice(from, stop.column) : text.slice(from));
        }
        return rows;
    }

    announce(rows) {
        for (const text of spokenRows(rows)) {
            const item = document.createElement("p");
            item.textContent = text;
            this.log.appendChild(item);
        }
        while (this.log.childElementCount > loggedAnnouncements) this.log.firstElementChild.remove();
    }
}

// The rows as they are read out: runs of dashes are only lines to the eye,
// a row with nothing else is skipped, and a long run of digit rows becomes
// one summary.
function spokenRows(rows) {
    const spoken = [];
    for (let i = 0; i < rows.length;) {
        let run = i;
        while (run < rows.length && digitRow.test(rows[run])) ++run;
        if (run - i >= 3) {
            spoken.push(digitSummary(rows.slice(i, run)));
            i = run;
            continue;
        }
        const text = rows[i].replace(/-{3,}/g, " ").trim();
        if (/[\p{L}\p{N}]/u.test(text)) spoken.push(text);
        ++i;
    }
    return spoken;
}

// The groups of a digit row, counted by its length: seven digits and a
// blank each, the blank after the last one dropped at the row's end.
function groupsOf(row) {
    return (row.replace(digitStart, "").trim().length + 1) / 8;
}

function digitSummary(rows) {
    const start = rows[0].match(digitStart);
    const groups = rows.reduce((sum, row) => sum + groupsOf(row), 0);
    const first = rows[0].replace(digitStart, "").trim().slice(0, 7);
    const last = rows[rows.length - 1].trim().slice(-7);
    return `${start ? start[0].trim() + " " : ""}${rows.length} righe di cifre, ${groups} gruppi da 7:` +
        ` il primo ${first}, l'ultimo ${last}.`;
}
