#!/usr/bin/env bash
# The screen on terminals of other sizes: at the top left of a larger one; on
# a smaller one a plain notice, and the screen once it has grown.
set -u
source "$(dirname "$0")/tmux_session.bash"

start_program 100 30
wait_for_text 'NUMERO e \?$' || exit 1
send 100 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
settle || exit 1
check "a larger terminal shows the screen at its top left" \
    [ "$(capture_screen | sed -n 2p)" = " ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------" ]
check "nothing below row 25" [ -z "$(capture_screen | sed -n '26,30p' | tr -d '\n')" ]
send Enter
wait_for_exit > /dev/null
stop_session

start_program 70 20
wait_for_text 'servono 80 colonne' || exit 1
check "a smaller terminal says what it needs" grep -q 'ora 70 x 20' <<<"$(capture_screen)"
send 42
resize_pane 80 25
wait_for_text 'NUMERO e \? 42$' || exit 1
check "grown to 80 x 25 it shows the screen" true
resize_pane 60 25
wait_for_text 'ora 60 x 25' || exit 1
resize_pane 80 25
wait_for_text 'NUMERO e \? 42$' || exit 1
send Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
check "the request goes on after the resizes" grep -q 'con almeno 42 CIFRE' <<<"$(capture_screen)"
send Enter
check "status 0" [ "$(wait_for_exit)" = 0 ]
check "settings handed back" terminal_settings_restored
finish
