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

# The function-key legend is taken down as the program ends, normally or by
# a signal, at any height: once the shell has printed a line, no row holds
# it, and the dialogue's text is still there.
legend_row='^1       2       3       4       5       6       7       8       9       10$'
launch_after='echo the shell speaks'
for rows in 25 24 40; do
    for ending in key TERM; do
        start_program 80 "$rows"
        wait_for_text 'NUMERO e \?$' || exit 1
        send C-t
        wait_for_text "$legend_row" || exit 1
        if [ $ending = key ]; then
            send 100 Enter
            wait_for_text 'SE VUOI USCIRE' || exit 1
            program_waits || exit 1
            send x
        else
            send 12
            wait_for_text 'NUMERO e \? 12$' || exit 1
            the_program || exit 1
            kill -s TERM "$pid"
        fi
        wait_for_exit > /dev/null
        wait_for_text '^the shell speaks$' || exit 1
        screen=$(capture_screen)
        check "80 x $rows, legend on, ended by $ending: no row holds the legend" eval '! grep -q -- "$legend_row" <<<"$screen"'
        check "80 x $rows, legend on, ended by $ending: the dialogue stays" grep -q 'NUMERO e ? 1' <<<"$screen"
        stop_session
    done
done
unset launch_after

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
