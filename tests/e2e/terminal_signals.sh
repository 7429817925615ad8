#!/usr/bin/env bash
# Every signal whose default action ends the process hands the terminal back
# before the program ends by it: the settings (stty -g) as they were, the
# modes sent back, and the program ended by that very signal. A stop hands
# it back while it lasts, and the program continued takes it again. A signal
# the program was started with ignored stays ignored.
set -u
source "$(dirname "$0")/tmux_session.bash"

launch_setup='ulimit -c 0'  # no core files from the signals that dump one
for signal in TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR STKFLT PIPE TRAP SYS \
    SEGV BUS FPE ILL ABRT RTMIN RTMAX; do
    at_prompt
    kill -s "$signal" "$pid"
    check "SIG$signal: the program ends by it" [ "$(wait_for_exit)" = $((128 + $(kill -l "$signal"))) ]
    handed_back "SIG$signal"
    stop_session
done

# wait_for_stop: until the program is stopped and what it sent on the way
# has reached the pane.
wait_for_stop() { wait_until process_stopped "$pid" && sync_pane; }

# The number of times the program has given up the processor of its own:
# a stop is one, so it tells a stop that is over from one that began anew.
context_switches() { sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "/proc/$pid/status"; }
stopped_again() { process_stopped "$pid" && [ "$(context_switches)" -gt "$1" ]; }  # stopped_again SWITCHES

stopped_handed_back() {  # stopped_handed_back CASE
    check "$1: stopped" wait_for_stop
    check "$1: settings handed back while stopped" [ "$(pane_settings)" = "$(cat "$work/stty.before")" ]
    check "$1: modes handed back while stopped" terminal_modes_restored
}

# The job brought to the foreground: the screen wiped meanwhile comes back,
# the entry goes on where it was, and the program ends normally.
continued_and_ended() {  # continued_and_ended CASE
    tmux_cmd send-keys -R \; clear-history  # only a redraw can bring the screen back
    resume_job fg
    check "$1: the screen redrawn once continued" wait_for_text 'NUMERO e \? 12$'
    send 3 Enter
    wait_for_text 'SE VUOI USCIRE' || exit 1
    check "$1: the entry went on after the stop" grep -q 'con almeno 123 CIFRE' <<<"$(capture_screen)"
    send Enter
    check "$1: status 0 at the end" [ "$(wait_for_exit)" = 0 ]
    handed_back "$1"
    stop_session
}

# Under job control, so that the stops are real: sent from outside as the
# suspend key would, or as the system sends them to a job in the background
# that reads the terminal or sets it.
for signal in TSTP TTIN TTOU; do
    launch_setup='set -m' at_prompt
    kill -s "$signal" "$pid"
    stopped_handed_back "SIG$signal"
    continued_and_ended "SIG$signal"
done

# Stopped, then continued in the background: taking the terminal there
# stops the program again (SIGTTOU), the terminal still handed back.
launch_setup='set -m' at_prompt
kill -s TSTP "$pid"
wait_for_stop
switches=$(context_switches)
resume_job bg
wait_until stopped_again "$switches"
stopped_handed_back "continued in the background"
continued_and_ended "continued in the background"

for signal in USR1 TERM ALRM TSTP TTIN TTOU; do
    launch_setup="set -m; trap '' $signal" at_prompt
    kill -s "$signal" "$pid"
    wait_for_rest "$pid"
    check "SIG$signal ignored at the start: still ignored" eval '[ -n "$(program_pid)" ] && [ "$(program_state)" != T ]'
    send Enter
    wait_for_text 'SE VUOI USCIRE' || exit 1
    send x
    check "SIG$signal ignored at the start: status 0 at the end" [ "$(wait_for_exit)" = 0 ]
    handed_back "SIG$signal ignored"
    stop_session
done
finish
