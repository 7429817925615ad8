#!/usr/bin/env bash
# Real keys through a real terminal: what tmux sends for them is decoded into
# the editor's keys. After each group of keys the script waits for what the
# last of them shows (the entry, the bells, the legend) and for the program
# to wait again with the screen drawn, then checks the whole state.
set -u
source "$(dirname "$0")/tmux_session.bash"

entry_shows() { [ "$(capture_screen | sed -n 4p)" = "quante cfre decimali esatte vuoi per il  NUMERO e ? $1" ]; }
entry_is_empty() { [ "$(capture_screen | sed -n 4p)" = "quante cfre decimali esatte vuoi per il  NUMERO e ?" ]; }
bells_since() { [ $(($(bells_sent) - $1)) -ge "$2" ]; }  # bells_since BEFORE COUNT
alt_sends_escape() { program_bytes | grep -q -a $'\e\\[?1036h'; }
legend_shows() {
    [ "$(capture_screen | sed -n 25p)" = "1       2       3       4       5       6       7       8       9       10" ]
}

start_program
wait_for_text 'NUMERO e \?$' || exit 1
settle || exit 1
check "the cursor is visible while an entry waits" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 1 ]
send '12 45' C-Left C-Left Insert 0
wait_until entry_shows '012 45' && settle
check "ctrl+left twice, then ins inserts at the start" entry_shows '012 45'
send Escape
wait_until entry_is_empty && settle
check "esc clears the entry" entry_is_empty
send a c Left Insert b F1
wait_until entry_shows 'abc' && settle
check "left, ins and a character; F1 does nothing" entry_shows 'abc'
send Home Delete Right x
wait_until entry_shows 'bx' && settle
check "home, del; right then overwrite" entry_shows 'bx'
bells_before=$(bells_sent)
send M-a M-1 M-=
wait_until bells_since "$bells_before" 3 && settle
check "alt+letter, alt+digit and alt+equals ring the bell and type nothing" \
    eval '[ $(($(bells_sent) - bells_before)) -eq 3 ] && entry_shows bx'
check "Alt is asked to send Esc while the program runs" alt_sends_escape
bells_before=$(bells_sent)
send C-u 'é°ñ½€x'
wait_until entry_shows 'é°ñ½x' && settle
check "UTF-8 characters of the code page entered, others refused" entry_shows 'é°ñ½x'
check "the refused character rang the bell once" eval '[ $(($(bells_sent) - bells_before)) -eq 1 ]'
send C-t
wait_until legend_shows && settle
check "ctrl+t shows the legend on row 25" legend_shows
send C-u 1 0 0 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
settle || exit 1
check "the request typed after the edits" grep -q 'con almeno 100 CIFRE' <<<"$(capture_screen)"
check "the legend stays" grep -q '^1       2' <<<"$(capture_screen | sed -n 25p)"
check "the cursor is hidden while the program waits for a key" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 0 ]
send F5
check "a function key ends the final wait" [ "$(wait_for_exit)" = 0 ]
check "cursor visible again after the end" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 1 ]
finish
