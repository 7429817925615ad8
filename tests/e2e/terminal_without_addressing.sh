#!/usr/bin/env bash
# A terminal that cannot place its cursor (TERM=dumb, as in an editor's shell
# buffer, or TERM unset) gets the dialogue as the lines that a redirected
# output gets, its glyphs in the locale's character set, each entry echoed as
# it is typed and edited by BS and retyping: not one escape byte, whatever
# is typed. At a pseudo-terminal, where every byte is kept.
set -u
source "$(dirname "$0")/script_setup.bash"
session() { /usr/bin/python3 "$(dirname "$0")/pty_session.py" "$@"; }

# The lines a terminal of that kind is left with: each byte written where
# its cursor stands, BS one place back, CR to the line's start, LF a new line.
lines_left() {
    perl -CS -Mutf8 -e '
        binmode STDIN, ":utf8";
        local $/;
        my @lines = ("");
        my $column = 0;
        for my $c (split //, <STDIN>) {
            if ($c eq "\n") { push @lines, ""; }
            elsif ($c eq "\r") { $column = 0; }
            elsif ($c eq "\b") { $column-- if $column > 0; }
            elsif ($c ne "\a") {
                $lines[-1] .= " " x ($column - length $lines[-1]) if length $lines[-1] < $column;
                substr($lines[-1], $column, 1) = $c;
                $column++;
            }
        }
        s/ +$// for @lines;
        print "$_\n" for @lines;
    '
}

# The dialogue of 100, typed one key at a time, each waited for on the
# terminal: 109, Backspace, 0, Left, Right, Ctrl+T (the legend, which such a
# terminal cannot show), Enter; a key at the closing line.
hundred_keys='expect NUMERO e ? 
send 1
expect 1
send 0
expect 0
send 9
expect 9
send \x7f
expect \b \b
send 0
expect 0
send \x1b[D
expect \b
send \x1b[C
expect 0
send \x14
expect \a
send \r
expect Invio
send x'

# The same request on redirected streams, the degree sign in UTF-8.
printf '100\r' | LC_ALL=C.UTF-8 "$program" | iconv -f IBM437 -t UTF-8 > "$work/redirected"
lines_left < "$work/redirected" | mask_time > "$work/redirected.lines"

for terminal in dumb unset; do
    if [ $terminal = unset ]; then how=(--unset TERM); else how=(--env TERM=dumb); fi
    status=$(session "${how[@]}" --env LC_ALL=C.UTF-8 --output "$work/$terminal" -- "$program" <<<"$hundred_keys")
    check "TERM $terminal, 100: status 0" [ "$status" = 0 ]
    check "TERM $terminal, 100: not one escape byte" eval "! grep -q -a \$'\\e' '$work/$terminal'"
    check "TERM $terminal: Backspace as BS, blank, BS" grep -q -a -F $'109\b \b0' "$work/$terminal"
    check "TERM $terminal: the legend rings the bell" grep -q -a -F $'\a' "$work/$terminal"
    lines_left < "$work/$terminal" | mask_time > "$work/$terminal.lines"
    check_same "TERM $terminal: the terminal is left with the lines of the redirected dialogue" \
        "$work/redirected.lines" "$work/$terminal.lines"
done

# The bytes on the terminal's line after the question: an entry typed and
# entered is there once, followed by the line end (no BS to erase it, which
# a terminal that shows BS as ^H would leave as garbage), whether its keys
# come one by one or all at once; the break key leaves the typed text and
# "*Break*" right after it.
# after_question KEYS LAST: the bytes after the question, to its line's end,
# as od shows them, once the keys have been typed one by one (each waited
# for) and then LAST.
after_question() {
    local steps="expect NUMERO e ? " key
    for key in $1; do steps+=$'\n'"send $key"$'\n'"expect $key"; done
    steps+=$'\n'"send $2"
    [ "$2" = '\r' ] || [ "$2" = '92\r' ] && steps+=$'\nexpect Invio\nsend x'
    session --env TERM=dumb --env LC_ALL=C.UTF-8 --output "$work/line" -- "$program" <<<"$steps" > /dev/null
    perl -0777 -ne 'print $1 if /NUMERO e \? (.*?(\n|\z))/s' "$work/line" | od -An -c | tr -s ' \n' ' '
}
bytes_are() { [ "$(printf "$1" | od -An -c | tr -s ' \n' ' ')" = "$2" ]; }
check "TERM dumb: 92 Enter writes 92 CR LF after the question" bytes_are '92\r\n' "$(after_question '9 2' '\r')"
check "TERM dumb: 92 and Enter typed at once write 92 CR LF" bytes_are '92\r\n' "$(after_question '' '92\r')"
check "TERM dumb: 12 Ctrl+C writes 12*Break*" bytes_are '12*Break*' "$(after_question '1 2' '\x03')"

# The paged display, and an entry refused and typed again.
paged='expect NUMERO e ? 
send 3000\r
expect Invio
send 123\r
expect per vedere il successivo gruppo di cifre premere tasto Invio
send x
expect SE VUOI USCIRE PREMI IL TASTO Invio
send x'
status=$(session --env TERM=dumb --env LC_ALL=C.UTF-8 --output "$work/paged" -- "$program" <<<"$paged")
check "TERM dumb, 3000 paged: status 0" [ "$status" = 0 ]
check "TERM dumb, 3000 paged: the count" grep -q -a 'DI DECIMALI ESATTI DI e: 3003' "$work/paged"
check "TERM dumb, 3000 paged: not one escape byte" eval "! grep -q -a \$'\\e' '$work/paged'"

refused='expect NUMERO e ? 
send 12abc\r
expect Redo from start
expect NUMERO e ? 
send 7\r
expect Invio
send x'
status=$(session --env TERM=dumb --env LC_ALL=C.UTF-8 --output "$work/refused" -- "$program" <<<"$refused")
check "TERM dumb, a refused entry: status 0" [ "$status" = 0 ]
lines_left < "$work/refused" > "$work/refused.lines"
check "TERM dumb, a refused entry: the entry, the refusal, the question again" \
    grep -q -z -F $'NUMERO e ? 12abc\n\nRedo from start\nquante cfre decimali esatte vuoi per il  NUMERO e ? 7\n' \
    "$work/refused.lines"
finish
