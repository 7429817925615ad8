#!/usr/bin/env bash
# The program under small stack limits (ulimit -s). Its deepest frames (the
# terminal's terminfo entry) need far more room than these limits leave, so
# it runs on a stack of its own: at every limit it runs to its end,
# redirected and at a terminal, never ending in a bare fault, the terminal
# handed back. (The evaluation's own threads: evaluation_stacks.sh.)
set -u
source "$(dirname "$0")/tmux_session.bash"
screens=$(dirname "$0")/screens

# --- Redirected ---------------------------------------------------------------
# Each request as it runs without a limit.
for input in '0\r' '100\r\r'; do
    printf "$input" > "$work/input"
    "$program" < "$work/input" | mask_time > "$work/reference"
    for limit in 48 64 96; do
        bash -c 'ulimit -c 0; ulimit -s "$1"; exec "$2"' sh "$limit" "$program" < "$work/input" > "$work/out" 2> "$work/err"
        status=$?
        check "ulimit -s $limit, input $input: status 0, nothing on standard error" \
            eval '[ $status -eq 0 ] && [ ! -s "$work/err" ]'
        mask_time "$work/out" > "$work/masked"
        check_same "ulimit -s $limit, input $input: the whole dialogue" "$work/reference" "$work/masked"
    done
done

# --- At a terminal --------------------------------------------------------------
for limit in 64 100 120; do
    launch_limits="-c 0 -s $limit" start_program
    check "ulimit -s $limit at a terminal: the question" wait_for_text 'NUMERO e \?$' 10
    send 100 Enter
    wait_for_text 'SE VUOI USCIRE' 10 > /dev/null
    settle
    capture_screen | mask_time > "$work/screen"
    check_same "ulimit -s $limit at a terminal: the screen of 100 decimals" "$screens/request_100.txt" "$work/screen"
    send x
    check "ulimit -s $limit at a terminal: status 0" [ "$(wait_for_exit)" = 0 ]
    handed_back "ulimit -s $limit at a terminal"
    stop_session
done

finish
