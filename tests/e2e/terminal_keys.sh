#!/usr/bin/env bash
# Real keys through a real terminal: what tmux sends for them is decoded into
# the editor's keys.
set -u
source "$(dirname "$0")/tmux_session.bash"

entry_shows() { [ "$(capture_screen | sed -n 4p)" = "quante cfre decimali esatte vuoi per il  NUMERO e ? $1" ]; }
entry_is_empty() { [ "$(capture_screen | sed -n 4p)" = "quante cfre decimali esatte vuoi per il  NUMERO e ?" ]; }

start_program
wait_for_text 'NUMERO e \?$' || exit 1
check "the cursor is visible while an entry waits" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 1 ]
send '12 45' C-Left C-Left Insert 0
sleep 0.3
check "ctrl+left twice, then ins inserts at the start" entry_shows '012 45'
send Escape
sleep 0.3
check "esc clears the entry" entry_is_empty
send a c Left Insert b F1
sleep 0.3
check "left, ins and a character; F1 does nothing" entry_shows 'abc'
send Home Delete Right x
sleep 0.3
check "home, del; right then overwrite" entry_shows 'bx'
bells_before=$(bells_sent)
send M-a M-1 M-=
sleep 0.3
check "alt+letter, alt+digit and alt+equals ring the bell and type nothing" \
    eval '[ $(($(bells_sent) - bells_before)) -eq 3 ] && entry_shows bx'
check "Alt is asked to send Esc while the program runs" grep -q -a $'\e\\[?1036h' "$work/raw"
bells_before=$(bells_sent)
send C-u 'é°ñ½€x'
sleep 0.3
check "UTF-8 characters of the code page entered, others refused" entry_shows 'é°ñ½x'
check "the refused character rang the bell once" eval '[ $(($(bells_sent) - bells_before)) -eq 1 ]'
send C-t
sleep 0.3
check "ctrl+t shows the legend on row 25" \
    [ "$(capture_screen | sed -n 25p)" = "1       2       3       4       5       6       7       8       9       10" ]
send C-u 1 0 0 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
check "the request typed after the edits" grep -q 'con almeno 100 CIFRE' <<<"$(capture_screen)"
check "the legend stays" grep -q '^1       2' <<<"$(capture_screen | sed -n 25p)"
check "the cursor is hidden while the program waits for a key" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 0 ]
send F5
check "a function key ends the final wait" [ "$(wait_for_exit)" = 0 ]
check "cursor visible again after the end" [ "$(tmux_cmd display -p '#{cursor_flag}')" = 1 ]
exit $((failures > 0))
