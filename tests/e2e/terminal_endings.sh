#!/usr/bin/env bash
# Every way the program ends at a real terminal hands the terminal back as it
# was found: the error report with its key prompt, the break key, signals
# from outside; a stopped and continued program takes the terminal again.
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
sleep 0.5  # keys typed during the prompt's short pause are discarded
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
sleep 0.5
send Enter
check "break ends with status 0" [ "$(wait_for_exit)" = 0 ]
check "settings handed back after the break" terminal_settings_restored
stop_session

# Signals from outside while the program waits for a key.
for signal in TERM HUP; do
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    kill -s "$signal" "$(program_pid)"
    wait_for_exit > /dev/null
    check "settings handed back after SIG$signal" terminal_settings_restored
    stop_session
done

# Stopped from outside and continued: the terminal goes back to the shell's
# settings meanwhile, then the program redraws and goes on.
start_program
wait_for_text 'NUMERO e \?$' || exit 1
send 12
wait_for_text 'NUMERO e \? 12$' || exit 1
pid=$(program_pid)
kill -s TSTP "$pid"
sleep 0.3
check "settings handed back while stopped" [ "$(pane_settings)" = "$(cat "$work/stty.before")" ]
tmux_cmd send-keys -R \; clear-history   # wipe the pane: only a redraw can bring the screen back
kill -s CONT "$pid"
wait_for_text 'NUMERO e \? 12$' || exit 1
check "the screen redrawn after SIGCONT" true
send 3 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
check "the entry went on after the stop" grep -q 'con almeno 123 CIFRE' <<<"$(capture_screen)"
send Enter
check "status 0 after stop and continue" [ "$(wait_for_exit)" = 0 ]
check "settings handed back at the end" terminal_settings_restored
exit $((failures > 0))
