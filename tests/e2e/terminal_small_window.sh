#!/usr/bin/env bash
# The screen in windows smaller than 80 x 25. At 80 columns, of any height,
# the whole dialogue is readable: the terminal shows the window of the text
# window's rows that holds the cursor's row and the newest rows (all of the
# rows that hold text, where they fit), and row 25 on its last row while the
# function-key legend is on; at 80 x 24 that is rows 1 to 24 while row 25
# is blank, rows 2 to 25 while the legend is on. The screens are compared
# with the same dialogue at 80 x 25. Narrower than 80 columns a notice fitted
# to the window, and whatever ending comes, the final screen's text is left
# on the terminal.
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

# same_view REQUEST LEGEND STAGE ROWS FIRST: the window of ROWS rows shows
# the rows of the 25-row one from row FIRST, as many as it has rows for (one
# fewer with the legend), and then, with the legend, row 25.
same_view() {
    local request=$1 legend=$2 stage=$3 rows=$4 first=$5 text_rows=$4
    [ "$legend" = on ] && text_rows=$((rows - 1))
    local kept=$work/25-$legend-$request.$stage last=$((first + text_rows - 1)) and_legend=
    [ "$legend" = on ] && and_legend=" and row 25"
    {
        sed -n "$first,${last}p" "$kept"
        [ "$legend" = off ] || sed -n 25p "$kept"
    } > "$work/expected"
    check_same "80 x $rows, legend $legend, $request, $stage: rows $first to $last$and_legend of 80 x 25" \
        "$work/expected" "$work/$rows-$legend-$request.$stage"
}

# The first row shown: at the prompt and at the end of 100 all the rows that
# hold text fit from row 2 (row 1 is blank), or from row 1 when the window
# has 24 rows; at the page pause and the end of 3000 the window is full and
# the newest rows, down to row 24, are shown.
for legend in off on; do
    for rows in 25 24 23 20; do
        dialogue "$rows" "$legend" 100
        dialogue "$rows" "$legend" 3000 paged
    done
    for rows in 24 23 20; do
        text_rows=$rows
        [ "$legend" = on ] && text_rows=$((rows - 1))
        fits=2
        [ "$text_rows" -ge 24 ] && fits=1
        newest=$((25 - text_rows))
        for stage in prompt final; do same_view 100 "$legend" "$stage" "$rows" $fits; done
        same_view 3000 "$legend" prompt "$rows" $fits
        for stage in page final; do same_view 3000 "$legend" "$stage" "$rows" $newest; done
    done
done
for rows in 24 23 20; do
    check "80 x $rows: the count of 3000 decimals is in view" \
        grep -q 'DI DECIMALI ESATTI DI e: 3003' "$work/$rows-off-3000.final"
    check "80 x $rows with the legend: the legend in view" grep -q '^1       2       3' "$work/$rows-on-3000.final"
done

# --- The endings at 80 x 20, as at 80 x 25 ---------------------------------
start_program 80 20
wait_for_text 'NUMERO e \?$' || exit 1
send -- -28 Enter
check "80 x 20, an error report: the report, an empty row, the key prompt" \
    wait_for_text 'Hit any key to return to system'
check "80 x 20, an error report: the report above the prompt" grep -q -z -F \
    $'Subscript out of range in module CALCOLA  at address 0001:00B1\n\nHit any key to return to system' \
    <(capture_screen)
program_waits || exit 1
send z
check "80 x 20, an error report: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "80 x 20, an error report"
stop_session

start_program 80 20
wait_for_text 'NUMERO e \?$' || exit 1
send 12 Home C-c
check "80 x 20, the break: right after the entry" wait_for_text 'NUMERO e \? 12\*Break\*$'
wait_for_text 'Hit any key' || exit 1
program_waits || exit 1
send Enter
check "80 x 20, the break: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "80 x 20, the break"
stop_session

# --- Narrower than 80 columns: the notice, fitted ---------------------------
for size in 79x24 20x5 10x3 1x1; do
    start_program "${size%x*}" "${size#*x}"
    case $size in
        79x24) notice='ora 79 x 24\.' ;;
        20x5) notice='^ora 20 x 5\.$' ;;
        10x3) notice='^colonne\.$' ;;
        1x1) notice='^!$' ;;
    esac
    check "$size: the notice fitted to the window" wait_for_text "$notice"
    the_program || exit 1
    kill -s TERM "$pid"
    wait_for_exit > /dev/null
    stop_session
done

# --- Every ending narrower than 80 columns leaves the final screen's text ---
# The text left on the terminal, rows that it wrapped joined again.
left_text() { tmux_cmd capture-pane -p -J | sed 's/[[:space:]]*$//'; }

start_program 60 20
wait_for_text 'servono 80 colonne' || exit 1
send_read 4 100 Enter || exit 1
send x
check "60 x 20, the normal end: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, the normal end: the count left" grep -q '^N° DI DECIMALI ESATTI DI e: 105$' <<<"$(left_text)"
check "60 x 20, the normal end: the closing line left" grep -q 'SE VUOI USCIRE' <<<"$(left_text)"
check "60 x 20, the normal end: the notice gone" eval '! left_text | grep -q "servono 80"'
handed_back "60 x 20, the normal end"
stop_session

start_program 60 20
wait_for_text 'servono 80 colonne' || exit 1
send_read 4 -- -28 Enter || exit 1  # to the key prompt, past its pause
send x
check "60 x 20, an error report: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, an error report: the report left" \
    grep -q '^Subscript out of range in module CALCOLA  at address 0001:00B1$' <<<"$(left_text)"
check "60 x 20, an error report: the key prompt left" grep -q '^Hit any key to return to system$' <<<"$(left_text)"
handed_back "60 x 20, an error report"
stop_session

start_program 60 20
wait_for_text 'servono 80 colonne' || exit 1
send_read 3 12 C-c || exit 1
send x
check "60 x 20, the break: status 0" [ "$(wait_for_exit)" = 0 ]
check "60 x 20, the break: *Break* after the entry left" grep -q 'NUMERO e ? 12\*Break\*$' <<<"$(left_text)"
handed_back "60 x 20, the break"
stop_session

start_program 60 20
wait_for_text 'servono 80 colonne' || exit 1
send_read 2 12 || exit 1
kill -s TERM "$pid"
check "60 x 20, a fatal signal: ended by it" [ "$(wait_for_exit)" = $((128 + 15)) ]
check "60 x 20, a fatal signal: the entry left" \
    grep -q '^quante cfre decimali esatte vuoi per il  NUMERO e ? 12$' <<<"$(left_text)"
handed_back "60 x 20, a fatal signal"
stop_session
finish
