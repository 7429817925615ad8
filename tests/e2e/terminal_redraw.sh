#!/usr/bin/env bash
# A stop and a continue draw the screen once more, once: the continue draws
# it afresh, and a SIGWINCH that comes with it, the size unchanged, draws
# nothing more; a real resize draws it afresh again.
set -u
source "$(dirname "$0")/tmux_session.bash"

# How often the terminal was cleared in the bytes sent after the first COUNT.
clears_after() { program_bytes | tail -c +$(($1 + 1)) | grep -a -o -E $'\e\\[H\e\\[2?J' | wc -l; }

launch_setup='set -m' at_prompt
kill -s TSTP "$pid"
wait_until process_stopped "$pid" || exit 1
sync_pane || exit 1
before=$(program_bytes | wc -c)
resume_job fg || exit 1
wait_for_text 'NUMERO e \? 12$' || exit 1
settle || exit 1
kill -s WINCH "$pid"
settle || exit 1
check "continued: the screen drawn afresh once, a SIGWINCH of the same size adding nothing" \
    [ "$(clears_after "$before")" -eq 1 ]
before=$(program_bytes | wc -c)
resize_pane 80 23 || exit 1
wait_for_text 'NUMERO e \? 12$' || exit 1
settle || exit 1
check "resized: drawn afresh" [ "$(clears_after "$before")" -eq 1 ]
send 3 Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
send x
check "status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "stopped, continued, resized"
stop_session
finish
