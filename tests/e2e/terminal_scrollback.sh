#!/usr/bin/env bash
# What scrolls off the top of the terminal goes to its scrollback (tmux's
# history here) while the function-key legend is off, so the whole display
# can be scrolled back to and copied: after 10000 decimals the first groups
# are there, after 49999 every one of the 50001 decimals, in order, as
# e_decimals.txt holds them, at any height. While the legend is on the text
# window scrolls as a region of its own and the history gets nothing of it.
set -u
source "$(dirname "$0")/tmux_session.bash"
reference=$(dirname "$0")/e_decimals.txt

# Everything the pane has shown: its history, then its screen.
everything_shown() { tmux_cmd capture-pane -p -S - -E - | sed 's/[[:space:]]*$//'; }
# The history alone (asked for an empty one, tmux gives the screen's first row).
history_only() { [ "$(tmux_cmd display -p '#{history_size}')" -gt 0 ] && tmux_cmd capture-pane -p -S - -E -1; }

# The decimals in what the pane has shown: from "  e = 2." to the first
# empty row after it, the groups joined.
decimals_shown() { everything_shown | sed -n '/^  e = 2\. /,/^$/p' | sed 's/^  e = 2\. //' | tr -d ' \n'; }

# run REQUEST [ROWS [LEGEND]]: the request at 80 x ROWS without paging, to
# the closing line.
run() {
    start_program 80 "${2:-25}"
    wait_for_text 'NUMERO e \?$' || exit 1
    if [ "${3:-}" = legend ]; then
        send C-t
        wait_for_text '^1       2       3' || exit 1
    fi
    send "$1" Enter
    [ "$1" -gt 2500 ] && { wait_for_text 'batti tasto Invio' || exit 1; send Enter; }
    wait_for_text 'SE VUOI USCIRE' || exit 1
    settle || exit 1
}

end_run() {
    send x
    check "$1: status 0" [ "$(wait_for_exit)" = 0 ]
    handed_back "$1"
    stop_session
}

run 10000
check "10000: the first groups are in the history" grep -q '^  e = 2\. 7182818 2845904 5235360' <(history_only)
check "10000: the closing line is on the screen" grep -q 'SE VUOI USCIRE' <(capture_screen)
end_run 10000

expected=$(head -c 50001 "$reference")
for rows in 25 23 20; do
    run 49999 "$rows"
    shown=$(decimals_shown)
    check "49999 at 80 x $rows: the ${#shown} decimals shown, history and screen, are the 50001 of e" \
        [ "$shown" = "$expected" ]
    end_run "49999 at 80 x $rows"
done

run 3000 25 legend
check "3000 with the legend on: nothing of the display in the history" eval '! history_only | grep -q "[0-9]\{7\}"'
check "3000 with the legend on: the legend stays" grep -q '^1       2       3' <(capture_screen)
end_run "3000 with the legend"
finish
