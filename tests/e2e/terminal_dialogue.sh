#!/usr/bin/env bash
# The whole dialogue in a real 80 x 25 terminal, read back from the screen.
set -u
source "$(dirname "$0")/tmux_session.bash"
screens=$(dirname "$0")/screens

start_program
wait_for_text 'NUMERO e \?$' || exit 1
send 100 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
capture_screen | sed 's/TEMPO DI CALCOLO: [^ ]* sec\./TEMPO DI CALCOLO: <T> sec./' > "$work/screen"
check "request 100 on the screen" cmp -s "$work/screen" "$screens/request_100.txt"
cmp -s "$work/screen" "$screens/request_100.txt" || diff "$screens/request_100.txt" "$work/screen"
send x
status=$(wait_for_exit)
check "any key ends with status 0" [ "$status" = 0 ]
check "terminal settings handed back" terminal_settings_restored
exit $((failures > 0))
