#!/usr/bin/env bash
# The bytes at a pseudo-terminal: every sequence is the terminal's own, from
# its terminfo entry (the cursor's shape given back with the entry's Se, or
# never touched where it has no Ss); an Enter typed before the program takes
# the terminal is an Enter; ESCDELAY sets how long the rest of a key's
# sequence may take.
set -u
source "$(dirname "$0")/script_setup.bash"
session() { /usr/bin/python3 "$(dirname "$0")/pty_session.py" "$@"; }

# 100 with the block cursor of insert mode (Ins) on the way, where the
# terminal has one; Enter; a key at the closing line.
# keys_for_100 [BLOCK]: with the sequence of the block awaited after Ins.
keys_for_100() {
    printf '%s\n' 'expect NUMERO e ?' 'send \x1b[2~'
    [ -n "${1:-}" ] && printf 'expect %s\n' "$1"
    printf '%s\n' 'send 100\r' 'expect Invio' 'send x'
}

# The cursor-shape sequences (DECSCUSR) in a file, one a line.
shapes() { LC_ALL=C grep -a -o $'\e\\[[0-9]* q' "$1" | cat -v; }

# A build without the terminfo library knows no entry: every terminal gets
# the plain forms, as an unknown one does below.
with_terminfo=
# (The library is loaded on demand, by its soname, which the program holds.)
grep -a -q -E 'lib(tinfo|ncurses)\.so\.[0-9]' "$program" && with_terminfo=yes
[ -n "$with_terminfo" ] || echo "skipped: the entries' own sequences, in a build without the terminfo library"
for terminal in ${with_terminfo:+xterm xterm-256color tmux-256color screen}; do
    if ! infocmp "$terminal" > /dev/null 2>&1; then
        echo "skipped: no terminfo entry for $terminal here"
        continue
    fi
    block=
    tput -T "$terminal" Ss > /dev/null 2>&1 && block='\x1b[1 q'
    status=$(session --env TERM=$terminal --env LC_ALL=C.UTF-8 --output "$work/$terminal" -- "$program" \
        < <(keys_for_100 "$block"))
    check "TERM $terminal: status 0" [ "$status" = 0 ]
    if reset_shape=$(tput -T "$terminal" Se 2> /dev/null); then
        check "TERM $terminal: the last cursor shape sent is the entry's Se" \
            [ "$(shapes "$work/$terminal" | tail -n 1)" = "$(printf '%s' "$reset_shape" | cat -v)" ]
        check "TERM $terminal: the block and the underline of its Ss" \
            eval "shapes '$work/$terminal' | grep -q -x -F '^[[1 q' && shapes '$work/$terminal' | grep -q -x -F '^[[3 q'"
    else
        check "TERM $terminal: no Ss, no cursor shape at all" [ -z "$(shapes "$work/$terminal")" ]
    fi
    check "TERM $terminal: its own sgr0" grep -q -a -F "$(tput -T "$terminal" sgr0)" "$work/$terminal"
    cursor_normal=$(tput -T "$terminal" cnorm)
    check "TERM $terminal: the cursor shown with its own cnorm, the last bytes sent" \
        [ "$(tail -c ${#cursor_normal} "$work/$terminal")" = "$cursor_normal" ]
done

# An unknown terminal is drawn on with the plain sequences.
status=$(session --env TERM=no-such-terminal --env LC_ALL=C.UTF-8 --output "$work/unknown" -- "$program" \
    < <(keys_for_100 '\x1b[1 q'))
check "an unknown terminal: status 0" [ "$status" = 0 ]
check "an unknown terminal: the plain forms" \
    eval "shapes '$work/unknown' | tail -n 1 | grep -q -x -F '^[[0 q' && grep -q -a -F \$'\\e[0m' '$work/unknown'"

# --- An Enter typed ahead ---------------------------------------------------
# 42 and Enter typed while the shell still sleeps: the terminal, canonical
# and with ICRNL, has made the Enter a line feed.
status=$(session --env TERM=xterm --env LC_ALL=C.UTF-8 --output "$work/ahead" -- \
    sh -c 'sleep 0.5; exec "$0"' "$program" <<'STEPS'
send 42\r
expect Invio
send x
STEPS
)
check "42 and Enter typed before the start: status 0" [ "$status" = 0 ]
check "42 and Enter typed before the start: 42 computed" grep -q -a 'con almeno 42 CIFRE' "$work/ahead"

# --- ESCDELAY ---------------------------------------------------------------
# A Left arrow whose bytes come 150 ms apart: with ESCDELAY at 400 it is Left
# (12, Left, 3 make 13, the 3 over the 2); by default (50 ms) an Esc, which
# clears the entry, and then [D3 typed, refused.
split_left='expect NUMERO e ?
send 12
expect 12
send \x1b
pause 0.15
send [D
send 3\r
expect Invio
send x'
status=$(session --env TERM=xterm --env ESCDELAY=400 --env LC_ALL=C.UTF-8 --output "$work/escdelay" -- \
    "$program" <<<"$split_left")
check "ESCDELAY=400: status 0" [ "$status" = 0 ]
check "ESCDELAY=400: a Left arrow split by 150 ms is a Left arrow" grep -q -a 'con almeno 13 CIFRE' "$work/escdelay"
status=$(session --env TERM=xterm --env LC_ALL=C.UTF-8 --output "$work/default" -- "$program" <<'STEPS'
expect NUMERO e ?
send 12
expect 12
send \x1b
pause 0.15
send [D
send 3\r
expect Redo from start
send 7\r
expect Invio
send x
STEPS
)
check "ESCDELAY unset: the split arrow is an Esc and typed text" [ "$status" = 0 ]
finish
