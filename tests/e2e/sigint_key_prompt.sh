#!/usr/bin/env bash
# Ctrl+Break (SIGINT from outside, the keyboard being the terminal) at the
# wait for a key after an error report or a break is a key like any other:
# it ends the program with status 0, the terminal handed back.
set -u
source "$(dirname "$0")/tmux_session.bash"

for ending in "error report:-28 Enter" "break:12 C-c"; do
    name=${ending%%:*}
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    # shellcheck disable=SC2086  # the words are tmux keys
    send -- ${ending#*:}
    wait_for_text 'Hit any key to return to system' || exit 1
    program_waits || exit 1  # past the prompt's short pause, which discards what comes in it
    kill -s INT "$pid"
    check "SIGINT at the key prompt after the $name: status 0" [ "$(wait_for_exit)" = 0 ]
    check "SIGINT at the key prompt after the $name: settings handed back" terminal_settings_restored
    stop_session
done
finish
