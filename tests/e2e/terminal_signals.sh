#!/usr/bin/env bash
# Every signal whose default action ends the process hands the terminal back
# before the program ends by it: the settings (stty -g) as they were, the
# modes sent back, and the program ended by that very signal. A signal the
# program was started with ignored stays ignored.
set -u
source "$(dirname "$0")/tmux_session.bash"

launch_setup='ulimit -c 0'  # no core files from the signals that dump one
for signal in TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR STKFLT TRAP SYS \
    SEGV BUS FPE ILL ABRT RTMIN RTMAX; do
    at_prompt
    kill -s "$signal" "$pid"
    check "SIG$signal: the program ends by it" [ "$(wait_for_exit)" = $((128 + $(kill -l "$signal"))) ]
    handed_back "SIG$signal"
    stop_session
done

for signal in USR1 TERM ALRM; do
    launch_setup="trap '' $signal" at_prompt
    kill -s "$signal" "$pid"
    sleep 0.3
    check "SIG$signal ignored at the start: still ignored" eval '[ -n "$(program_pid)" ]'
    send Enter
    wait_for_text 'SE VUOI USCIRE' || exit 1
    send x
    check "SIG$signal ignored at the start: status 0 at the end" [ "$(wait_for_exit)" = 0 ]
    handed_back "SIG$signal ignored"
    stop_session
done
exit $((failures > 0))
