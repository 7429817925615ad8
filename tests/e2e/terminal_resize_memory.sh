#!/usr/bin/env bash
# A resize at a page pause under a limit on the address space (ulimit -v):
# the notice and the redraw take nothing but what the program reserved at
# its start. From the first limit (in steps of 20 KB) at which the program
# reaches its question, and for 300 KB above it: 3000 decimals paged, the
# window made too narrow at the first pause, then wide again. Each run either
# goes on to its closing line, or ends with the program's own "Out of
# memory" report and every mode given back; never silently.
set -u
source "$(dirname "$0")/tmux_session.bash"
skip_if_sanitized "reserves more address space than any limit here leaves"

started_or_ended() { screen_shows 'NUMERO e \?$' || [ -s "$work/stty.after" ]; }
paused_or_reported() { screen_shows 'per vedere il successivo gruppo|Hit any key to return to system'; }
ended() { [ -s "$work/stty.after" ]; }

# run LIMIT: the outcome of the run under `ulimit -v LIMIT`: "no question",
# "runs on", "reported", or what went wrong.
run() {
    launch_limits="-v $1" launch_env='LC_ALL=C.UTF-8' start_program
    wait_until 10 started_or_ended || { echo "hangs at the start"; return; }
    if ended; then echo "no question"; return; fi
    send 3000 Enter
    wait_for_text 'batti tasto Invio|Hit any key to return to system' > /dev/null || { echo "no offer"; return; }
    if screen_shows 'Hit any key'; then echo "reported before the pause"; return; fi
    send 123 Enter
    wait_until 10 paused_or_reported || { echo "no pause"; return; }
    if screen_shows 'Hit any key'; then echo "reported before the pause"; return; fi
    settle || { echo "never waits at the pause"; return; }
    resize_pane 60 20 > /dev/null || { echo "never made too narrow"; return; }
    settle || { echo "never settles once resized"; return; }
    if ended; then
        # Ended at the resize: only with its report, the key prompt to follow.
        echo "ended at the resize, silently"
        return
    fi
    resize_pane 80 25 > /dev/null || { echo "never made wide again"; return; }
    settle || { echo "never settles grown again"; return; }
    if screen_shows 'Hit any key to return to system'; then
        screen_shows '^Out of memory in module CALCOLA  at address 0001:0000$' || { echo "another report"; return; }
        send x
        wait_for_exit > /dev/null || { echo "never ends after the report"; return; }
        terminal_settings_restored && terminal_modes_restored || { echo "reported, modes left"; return; }
        echo "reported"
        return
    fi
    send Enter
    wait_for_text 'SE VUOI USCIRE|Hit any key to return to system' > /dev/null || { echo "stops after the pause"; return; }
    send x
    wait_for_exit > /dev/null
    terminal_settings_restored && terminal_modes_restored || { echo "ran on, modes left"; return; }
    echo "runs on"
}

limit=4000
while [ $limit -le 40000 ] && [ "$(run $limit)" = "no question" ]; do
    stop_session
    limit=$((limit + 20))
done
stop_session
check "the question reached under some limit" [ $limit -le 40000 ]
first=$limit
outcomes=
while [ $limit -le $((first + 300)) ]; do
    outcome=$(run $limit)
    outcomes+="$limit: $outcome"$'\n'
    stop_session
    limit=$((limit + 20))
done
echo "from $first KB on: $(cut -d' ' -f2- <<<"$outcomes" | sort | uniq -c | tr -s ' \n' ' ')"
bad=$(grep -v -E ': (runs on|reported|no question)$' <<<"$outcomes" | grep -v '^$' | tr '\n' ';')
check "every run at a resize under a limit runs on or reports${bad:+ (not: $bad)}" [ -z "$bad" ]
finish
