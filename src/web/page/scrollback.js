// The rows that have left the top of the screen, kept above it as a
// terminal keeps its scrollback: at most `limit` rows (and up to one block
// more), the oldest dropped a block at a time. Rows are numbered from the
// page's first row on, so that a number names the same row however many
// have been dropped since. The page only ever appends to its last block of
// text, so that a long display costs the layout of one block, not of all.
const rowsPerBlock = 500;

class Scrollback {
    constructor(element, limit) {
        this.element = element;
        this.limit = limit;
        this.rows = [];     // the rows kept, without the blanks at their ends
        this.first = 0;     // the number of rows[0]
        this.pending = 0;   // rows at the end of `rows` not yet on the page
        this.blocks = [];   // {node, text, count}: the page's blocks, oldest first
    }

    // The number that the next row will have.
    get end() { return this.first + this.rows.length; }

    add(row) {
        if (this.limit === 0) {
            ++this.first;
            return;
        }
        this.rows.push(row.replace(/ +$/, ""));
        ++this.pending;
    }

    // The text of the row with this number, or null when it is not kept.
    row(number) {
        const index = number - this.first;
        return index >= 0 && index < this.rows.length ? this.rows[index] : null;
    }

    // Puts the rows added since on the page; false when there were none.
    render() {
        if (this.pending === 0) return false;
        let next = this.rows.length - this.pending;
        while (next < this.rows.length) {
            let block = this.blocks[this.blocks.length - 1];
            if (block === undefined || block.count === rowsPerBlock) block = this.newBlock();
            const taken = Math.min(rowsPerBlock - block.count, this.rows.length - next);
            const text = this.rows.slice(next, next + taken).join("\n");
            block.text.appendData(block.count === 0 ? text : "\n" + text);
            block.count += taken;
            block.node.style.containIntrinsicBlockSize = `${(block.count * lineHeight).toFixed(3)}em`;
            next += taken;
        }
        this.pending = 0;
        this.dropOldest();
        return true;
    }

    newBlock() {
        const node = document.createElement("pre");
        const text = document.createTextNode("");
        node.appendChild(text);
        this.element.appendChild(node);
        const block = {node, text, count: 0};
        this.blocks.push(block);
        return block;
    }

    dropOldest() {
        while (this.blocks.length > 1 && this.rows.length - this.blocks[0].count >= this.limit) {
            const oldest = this.blocks.shift();
            oldest.node.remove();
            this.rows.splice(0, oldest.count);
            this.first += oldest.count;
        }
    }

    text() { return this.rows.join("\n"); }
}
