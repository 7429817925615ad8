#!/usr/bin/env bash
# Every way the program ends at a real terminal hands the terminal back as it
# was found: the error report with its key prompt, the break key, signals
# from outside. (Stops, and continuing after them, are in terminal_signals.sh.)
set -u
source "$(dirname "$0")/tmux_session.bash"

# An error report at the console: the report, an empty row, the key prompt.
start_program
wait_for_text 'NUMERO e \?$' || exit 1
send -- -28 Enter
wait_for_text 'Hit any key to return to system' || exit 1
screen=$(capture_screen)
report=$'Subscript out of range in module CALCOLA  at address 0001:00B1\n\nHit any key to return to system'
check "report of -28, an empty row, the key prompt" [ "$(sed -n '8,10p' <<<"$screen")" = "$report" ]
program_waits || exit 1  # keys typed during the prompt's short pause are discarded
send z
check "a key ends the program with status 0" [ "$(wait_for_exit)" = 0 ]
check "settings handed back after an error" terminal_settings_restored
stop_session

# The break key: "*Break*" right after the typed text.
start_program
wait_for_text 'NUMERO e \?$' || exit 1
send 12 Home C-c
wait_for_text 'Hit any key' || exit 1
check "break right after the entry" grep -q 'NUMERO e ? 12\*Break\*$' <<<"$(capture_screen)"
program_waits || exit 1
send Enter
check "break ends with status 0" [ "$(wait_for_exit)" = 0 ]
check "settings handed back after the break" terminal_settings_restored
stop_session

# Signals from outside while the program waits for a key.
for signal in TERM HUP; do
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    the_program || exit 1
    kill -s "$signal" "$pid"
    wait_for_exit > /dev/null
    check "settings handed back after SIG$signal" terminal_settings_restored
    stop_session
done
finish
