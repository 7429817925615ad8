#!/usr/bin/env bash
# The program at a real terminal under limits on its address space
# (ulimit -v) around the edge where the digit array can no longer be had:
# once its dialogue has started, every run ends with the whole display or
# with "Out of memory" and the key prompt, then with status 0, and the
# terminal's settings are handed back on every run. The limits rise in steps
# of 32 KB from below the least that the dialogue starts with to the first
# that runs whole, so that the edge is crossed wherever this build puts it.
set -u
source "$(dirname "$0")/tmux_session.bash"
skip_if_sanitized "cannot run under ulimit -v"

# At the first prompt, or ended before it.
prompt_or_end() { screen_shows 'NUMERO e \?$' || [ -s "$work/stty.after" ]; }

whole=0
reported=0
# The C library's allocator grows the heap by 128 KB beyond each request,
# so that the digit array may come out of what the start's growth left
# over, and no limit would then lie between a dialogue that starts and an
# array that cannot be had. Without that pad the array takes a growth of
# its own, and the edge lies within the sweep.
run_at() {  # run_at LIMIT_KB
    local limit=$1 screen
    launch_env="LC_ALL=C.UTF-8 GLIBC_TUNABLES=glibc.malloc.top_pad=0" launch_limits="-v $limit" start_program
    wait_until prompt_or_end
    if screen_shows 'NUMERO e \?$'; then
        send 49999 Enter
        wait_for_text 'batti tasto Invio|Hit any key to return to system' > /dev/null
        capture_screen | grep -q 'Hit any key' || send Enter
        wait_for_text 'SE VUOI USCIRE PREMI IL TASTO Invio|Hit any key to return to system' > /dev/null
        settle || exit 1
        screen=$(capture_screen)
        if grep -q 'Hit any key to return to system' <<<"$screen"; then
            reported=$((reported + 1))
            check "$limit KB: the report, an empty row, the key prompt" \
                grep -q -z -E $'Out of memory in module CALCOLA  at address 0001:[0-9A-F]{4}\n\nHit any key' <<<"$screen"
        elif grep -q 'SE VUOI USCIRE' <<<"$screen"; then
            whole=$((whole + 1))
        else
            check "$limit KB: the display or the report" false
            capture_screen
        fi
        send z
        check "$limit KB: status 0" [ "$(wait_for_exit)" = 0 ]
    else
        # Memory too short for the terminal host's own start: not this
        # test's concern, save that the terminal is given back.
        echo "     $limit KB: ended before its dialogue, status $(wait_for_exit)"
    fi
    check "$limit KB: settings handed back" terminal_settings_restored
    stop_session
}

limit=5120
until [ $whole -gt 0 ] || [ $limit -gt 16384 ]; do
    run_at $limit
    limit=$((limit + 32))
done
run_at 65536
echo "     $whole whole runs, $reported reports of Out of memory"
check "whole runs at the larger limits" [ $whole -gt 0 ]
check "the report below the first whole run" [ $reported -gt 0 ]
finish
