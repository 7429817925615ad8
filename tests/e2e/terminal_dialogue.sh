#!/usr/bin/env bash
# The whole dialogue in a real 80 x 25 terminal, read back from the screen.
set -u
source "$(dirname "$0")/tmux_session.bash"
screens=$(dirname "$0")/screens

start_program
wait_for_text 'NUMERO e \?$' || exit 1
send 100 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
settle || exit 1
capture_screen | mask_time > "$work/screen"
check_same "request 100 on the screen" "$screens/request_100.txt" "$work/screen"
# A character that code page 437 lacks is a key like any other here.
bells_before=$(bells_sent)
send '€'
status=$(wait_for_exit)
check "any key ends with status 0, one the code page lacks too" [ "$status" = 0 ]
check "that key rang no bell" [ "$(bells_sent)" -eq "$bells_before" ]
check "terminal settings handed back" terminal_settings_restored
stop_session

# Standard output redirected, the keyboard on the terminal: the dialogue goes
# to the file, the echo of the typed keys to the terminal. The keys go once
# the program waits for them: typed before it has the terminal, the
# terminal's own echo would show them.
start_program 80 25 "> $work/dialogue.out"
program_waits || exit 1
send 1 0 0
wait_for_text '^100$' || exit 1
check "the echo shows on the terminal" true
send_read 1 Enter || exit 1
send x
check "status 0 with output redirected" [ "$(wait_for_exit)" = 0 ]
check "the dialogue went to the file" grep -q $'NUMERO e ? 100\r$' "$work/dialogue.out"
check "the count in the file" grep -q $'DI DECIMALI ESATTI DI e: 105 \r$' "$work/dialogue.out"
finish
