#!/usr/bin/env bash
# The screen in windows smaller than 80 x 25. At 80 x 24 the whole dialogue
# is readable: rows 1 to 24 of the screen while row 25 is blank, rows 2 to
# 25 while the function-key legend is on; the screens are compared with the
# same dialogue at 80 x 25. Below 80 x 24 a notice fitted to the window, and
# whatever ending comes, the final screen's text is left on the terminal.
set -u
source "$(dirname "$0")/tmux_session.bash"

# dialogue ROWS LEGEND REQUEST [PAGED]: the dialogue at 80 x ROWS, the legend
# switched on at the first prompt when LEGEND is "on"; the screen kept at
# the prompt, at the first page pause when PAGED, and at the end, in
# $work/ROWS-LEGEND-REQUEST.{prompt,page,final}.
dialogue() {
    local rows=$1 legend=$2 request=$3 paged=${4:-} kept=$work/$1-$2-$3
    start_program 80 "$rows"
    wait_for_text 'NUMERO e \?$' || exit 1
    if [ "$legend" = on ]; then
        send C-t
        wait_for_text '^1       2       3' || exit 1
    fi
    send "$request"
    wait_for_text "NUMERO e \\? $request\$" || exit 1
    settle || exit 1
    capture_screen > "$kept.prompt"
    send Enter
    if [ -n "$paged" ]; then
        wait_for_text 'batti tasto Invio' || exit 1
        send 123 Enter
        wait_for_text 'per vedere il successivo gruppo' || exit 1
        settle || exit 1
        capture_screen > "$kept.page"
        send Enter
    fi
    wait_for_text 'SE VUOI USCIRE' || exit 1
    settle || exit 1
    capture_screen | mask_time > "$kept.final"
    send x
    check "80 x $rows, legend $legend, $request: status 0" [ "$(wait_for_exit)" = 0 ]
    handed_back "80 x $rows, legend $legend, $request"
    stop_session
}

# same_view REQUEST LEGEND STAGE: the 24-row window shows what rows 1 to 24
# (legend off) or 2 to 25 (legend on) of the 25-row one show.
same_view() {
    local first=1
    [ "$2" = on ] && first=2
    sed -n "$first,$((first + 23))p" "$work/25-$2-$1.$3" > "$work/expected"
    check_same "80 x 24, legend $2, $1, $3: the rows of 80 x 25 from row $first" \
        "$work/expected" "$work/24-$2-$1.$3"
}

for legend in off on; do
    for rows in 25 24; do
        dialogue "$rows" "$legend" 100
        dialogue "$rows" "$legend" 3000 paged
    done
    for stage in prompt final; do same_view 100 "$legend" "$stage"; done
    for stage in prompt page final; do same_view 3000 "$legend" "$stage"; done
done
check "80 x 24: the count of 3000 decimals is in view" grep -q 'DI DECIMALI ESATTI DI e: 3003' "$work/24-off-3000.final"
check "80 x 24 with the legend: the legend in view" grep -q '^1       2       3' "$work/24-on-3000.final"

# --- Below 80 x 24: the notice, fitted --------------------------------------
for size in 79x24 20x5 10x3 1x1; do
    start_program "${size%x*}" "${size#*x}"
    case $size in
        79x24) notice='ora 79 x 24\.' ;;
        20x5) notice='^ora 20 x 5\.$' ;;
        10x3) notice='^x 24\.$' ;;
        1x1) notice='^!$' ;;
    esac
    check "$size: the notice fitted to the window" wait_for_text "$notice"
    the_program || exit 1
    kill -s TERM "$pid"
    wait_for_exit > /dev/null
    stop_session
done

# --- Every ending below 80 x 24 leaves the final screen's text --------------
# The text left on the terminal, rows that it wrapped joined again.
left_text() { tmux_cmd capture-pane -p -J | sed 's/[[:space:]]*$//'; }

start_program 60 20
wait_for_text 'servono 80 x 24' || exit 1
send_read 4 100 Enter || exit 1
send x
check "60 x 20, the normal end: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, the normal end: the count left" grep -q '^N° DI DECIMALI ESATTI DI e: 105$' <<<"$(left_text)"
check "60 x 20, the normal end: the closing line left" grep -q 'SE VUOI USCIRE' <<<"$(left_text)"
check "60 x 20, the normal end: the notice gone" eval '! left_text | grep -q "servono 80"'
handed_back "60 x 20, the normal end"
stop_session

start_program 60 20
wait_for_text 'servono 80 x 24' || exit 1
send_read 4 -- -28 Enter || exit 1  # to the key prompt, past its pause
send x
check "60 x 20, an error report: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, an error report: the report left" \
    grep -q '^Subscript out of range in module CALCOLA  at address 0001:00B1$' <<<"$(left_text)"
check "60 x 20, an error report: the key prompt left" grep -q '^Hit any key to return to system$' <<<"$(left_text)"
handed_back "60 x 20, an error report"
stop_session

start_program 60 20
wait_for_text 'servono 80 x 24' || exit 1
send_read 3 12 C-c || exit 1
send x
check "60 x 20, the break: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, the break: *Break* after the entry left" grep -q 'NUMERO e ? 12\*Break\*$' <<<"$(left_text)"
handed_back "60 x 20, the break"
stop_session

start_program 60 20
wait_for_text 'servono 80 x 24' || exit 1
send_read 2 12 || exit 1
kill -s TERM "$pid"
check "60 x 20, a fatal signal: ended by it" [ "$(wait_for_exit)" = $((128 + 15)) ]
check "60 x 20, a fatal signal: the entry left" \
    grep -q '^quante cfre decimali esatte vuoi per il  NUMERO e ? 12$' <<<"$(left_text)"
handed_back "60 x 20, a fatal signal"
stop_session
finish
