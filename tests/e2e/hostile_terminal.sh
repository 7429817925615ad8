#!/usr/bin/env bash
# The program at a real terminal in surroundings it does not expect: a
# terminal name not tmux's own, or one the terminfo database does not know
# (no name and a dumb one get plain lines: terminal_without_addressing.sh),
# locales that are not UTF-8, a terminal too small or resized while the
# digits are shown, a huge paste, a closed or full standard stream, and
# signals while it waits, computes and displays. Each time the terminal gets
# only glyphs and the program's own control sequences, and is handed back
# with its settings and modes as they were.
#
# SIGINT is Ctrl+Break while the keyboard is the terminal: inside an entry it
# breaks, anywhere else (computing, the paged display, the final wait) it is
# dropped and the program goes on. SIGTERM and SIGHUP end the program at
# once, the terminal handed back.
set -u
source "$(dirname "$0")/tmux_session.bash"
screens=$(dirname "$0")/screens

# wait_for_change FILE: until the screen differs from the one kept in FILE.
wait_for_change() { wait_until screen_differs "$1"; }
screen_differs() { ! capture_screen | cmp -s - "$1"; }
signals_taken() { ! signal_pending "$pid"; }

# --- Terminal names and locales --------------------------------------------
# The dialogue of 100 decimals is the same screen whatever the terminal that
# can place its cursor is called, with its own sequences or the plain ones; a
# locale without UTF-8 gets ASCII, the degree sign as "?".
for environment in "TERM=no-such-terminal LC_ALL=C.UTF-8" "TERM=xterm LC_ALL=C.UTF-8" "LC_ALL=C" "LC_ALL=POSIX" \
    "-u LC_ALL -u LANG -u LC_CTYPE"; do
    launch_env=$environment start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 100 Enter
    wait_for_text 'SE VUOI USCIRE' || exit 1
    settle || exit 1
    capture_screen | mask_time > "$work/screen"
    send x
    status=$(wait_for_exit)
    expected=$screens/request_100.txt
    encoding=utf8
    if [[ $environment != *C.UTF-8* ]]; then
        sed 's/^N° DI/N? DI/' "$screens/request_100.txt" > "$work/expected"
        expected=$work/expected
        encoding=ascii
    fi
    check_same "env $environment: the screen of 100 decimals" "$expected" "$work/screen"
    check "env $environment: status 0" [ "$status" = 0 ]
    check "env $environment: $encoding glyphs and the program's sequences only" raw_output_is_clean $encoding
    check "env $environment: settings handed back" terminal_settings_restored
    stop_session
done

# --- Standard streams closed or full while the other is the terminal -------
start_program 80 25 '<&-'
check "standard input closed: the end of input reported" \
    wait_for_text 'Input past end of file in module CALCOLA  at address 0001:0050'
check "standard input closed: status 0" [ "$(wait_for_exit)" = 0 ]
check "standard input closed: settings handed back" terminal_settings_restored
stop_session

# The dialogue goes to standard output and is lost; the keys typed still
# show on the terminal. They go once the program waits for them: typed
# before it has the terminal, the terminal's own echo would show them.
start_program 80 25 '> /dev/full'
program_waits || exit 1
send 42
check "standard output full: the entry still shows on the terminal" wait_for_text '^42$'
send_read 1 Enter || exit 1
send x
check "standard output full: status 0" [ "$(wait_for_exit)" = 0 ]
check "standard output full: settings handed back" terminal_settings_restored
stop_session

# --- A terminal far too small ---------------------------------------------
start_program 20 5
wait_for_text 'ora 20 x 5' || exit 1
send 100 Enter
resize_pane 80 25
wait_for_text 'SE VUOI USCIRE' || exit 1
settle || exit 1
capture_screen | mask_time > "$work/screen"
check_same "20 x 5 grown to 80 x 25: the whole screen" "$screens/request_100.txt" "$work/screen"
send x
check "20 x 5: status 0" [ "$(wait_for_exit)" = 0 ]
stop_session

# The keys from a redirected standard input that has nothing yet: the screen
# follows the terminal's size all the same while the program waits.
mkfifo "$work/keys"
start_program 80 25 "< $work/keys"
exec 3> "$work/keys"
wait_for_text 'NUMERO e \?$' || exit 1
resize_pane 60 20
check "waiting on redirected input, made too small: the notice" wait_for_text 'ora 60 x 20'
resize_pane 80 25
check "waiting on redirected input, grown again: the screen" wait_for_text 'NUMERO e \?$'
printf '100\r\r' >&3
exec 3>&-
check "waiting on redirected input: status 0" [ "$(wait_for_exit)" = 0 ]
stop_session

# --- Resized while the digits are shown ------------------------------------
# The last screen of 49999 decimals, shown without resizing, is the reference.
run_49999() {  # run_49999 [RESIZE]: RESIZE runs from the moment the request is accepted
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 49999 Enter
    wait_for_text 'batti tasto Invio' || exit 1
    send Enter
    if [ $# -gt 0 ]; then "$@"; fi
    wait_for_text 'SE VUOI USCIRE' 60 || exit 1
    settle || exit 1
    capture_screen | mask_time
}
# Each size reaches the program before the next is set: the terminal has
# it, and the program has taken the SIGWINCH that came with it.
resize_storm() {
    local size
    the_program || exit 1
    for size in 60x20 100x30 79x25 80x24 120x40 80x25 70x30 80x25; do
        resize_pane "${size%x*}" "${size#*x}" && wait_until signals_taken
    done
}
run_49999 > "$work/reference"
send x
wait_for_exit > /dev/null
stop_session
check "49999 decimals: the count 50001" grep -q 'DI DECIMALI ESATTI DI e: 50001' "$work/reference"
run_49999 resize_storm > "$work/screen"
check "resized during the computation and display: the same last screen" cmp -s "$work/screen" "$work/reference"
send x
check "resized: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "resized"
stop_session

# The program at the first pause of the paged display of 49999, its process
# id in $pid.
at_page_pause() {
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 49999 Enter
    wait_for_text 'batti tasto Invio' || exit 1
    send 123 Enter
    wait_for_text 'per vedere il successivo gruppo' 60 || exit 1
    pid=$(program_pid)
}

# At a pause of the paged display: too small, then large enough again.
at_page_pause
settle || exit 1
capture_screen > "$work/before"
resize_pane 60 20
wait_for_text 'ora 60 x 20' || exit 1
resize_pane 80 25
wait_for_text 'per vedere il successivo gruppo' || exit 1
settle || exit 1
capture_screen > "$work/after"
check "resized at a page pause: the page drawn again" cmp -s "$work/before" "$work/after"
send Enter
check "the display goes on after the resize" wait_for_change "$work/after"
kill -s TERM "$(program_pid)"
wait_for_exit > /dev/null
stop_session

# --- A paste of 100,000 characters into an entry ----------------------------
# Gathered 16 at a time and refused by groups past 255 bytes: 240 go in.
# The count is taken once the program has read all 100,000 bytes.
head -c 100000 /dev/zero | tr '\0' 7 > "$work/paste"
start_program
wait_for_text 'NUMERO e \?$' || exit 1
the_program || exit 1
tmux_cmd load-buffer "$work/paste"
before=$(bytes_read "$pid")
tmux_cmd paste-buffer
wait_until 60 has_read_and_waits "$pid" $((before + 100000)) || echo "the paste was not read whole"
sync_pane || exit 1
pasted=$(capture_screen | sed -n '4,7p' | tr -cd 7 | wc -c)
check "100,000 characters pasted: 240 in the entry" [ "$pasted" -eq 240 ]
send Enter
check "the pasted value is refused as too large" wait_for_text 'valore troppo grande'
send 100 Enter
check "the next entry is computed" wait_for_text 'DI DECIMALI ESATTI DI e: 105'
send x
check "paste: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "paste"
stop_session

# --- Signals while waiting, computing and displaying -----------------------
# Each phase leaves the program's process id in $pid (at_page_pause is above,
# at_prompt in the tmux helper).
# The computation starts as soon as "ATTENDERE, PREGO" has gone to the
# terminal, so the signal follows the moment those bytes are seen. The
# evaluation may take only milliseconds: then the signal lands in the display
# of the digits or the final wait, which must take it the same way.
computing() {
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 49999 Enter
    wait_for_text 'batti tasto Invio' || exit 1
    pid=$(program_pid)
    send Enter
    wait_until grep -a -q 'ATTENDERE, PREGO' "$work/raw" || { echo "the computation never started"; exit 1; }
}

for signal in TERM HUP; do
    for phase in at_prompt computing at_page_pause; do
        $phase
        kill -s "$signal" "$pid"
        check "SIG$signal $phase: the program ends" eval '[ "$(wait_for_exit)" -gt 128 ]'
        handed_back "SIG$signal $phase"
        stop_session
    done
done

at_prompt
kill -s INT "$pid"
check "SIGINT at the prompt: the break right after the entry" wait_for_text 'NUMERO e \? 12\*Break\*$'
wait_for_text 'Hit any key to return to system' || exit 1
program_waits || exit 1  # past the key prompt's pause
send x
check "SIGINT at the prompt: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "SIGINT at the prompt"
stop_session

# A stream of SIGINTs from the start of the computation on, over the
# display and into the final wait: none of them is an entry's break. Each
# is taken before the next is sent, so that none merges into one pending
# with the one before; at least 100, and 10 of them once the closing line
# has been sent, in the final wait.
computing
sent=0
in_final_wait=0
while [ $sent -lt 100 ] || [ $in_final_wait -lt 10 ]; do
    grep -a -q 'SE VUOI USCIRE' "$work/raw" && in_final_wait=$((in_final_wait + 1))
    kill -s INT "$pid" 2> /dev/null || break
    sent=$((sent + 1))
    wait_until signals_taken || break
done
check "SIGINT while computing: the program goes on" wait_for_text 'DI DECIMALI ESATTI DI e: 50001' 60
wait_for_rest "$pid"
check "SIGINT while computing: the final wait is not ended by it" eval '[ -n "$(program_pid)" ]'
send x
check "SIGINT while computing: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "SIGINT while computing"
stop_session

at_page_pause
settle || exit 1
capture_screen > "$work/before"
kill -s INT "$pid"
settle || exit 1
capture_screen > "$work/after"
check "SIGINT at a page pause: the program still waits" eval '[ -n "$(program_pid)" ]'
check "SIGINT at a page pause: the page unchanged" cmp -s "$work/before" "$work/after"
# This pause, the 19 after it and the final wait.
for _ in $(seq 21); do send Enter; done
check "SIGINT at a page pause: the display goes to its end" wait_for_text 'DI DECIMALI ESATTI DI e: 50001' 30
check "SIGINT at a page pause: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "SIGINT at a page pause"
stop_session

# --- Storms of stops --------------------------------------------------------
# A burst of SIGTSTP, however long, acts as single stops: each hands the
# terminal back and takes it again once, none runs inside another.
tstp_burst() { perl -e 'kill "TSTP", $ARGV[0] for 1 .. 60000' "$pid"; }

# Without job control the system drops every stop (the program's process
# group is an orphaned one): the terminal is taken again each time.
at_prompt
tstp_burst
settle || exit 1
check "SIGTSTP burst without job control: still at the question" screen_shows 'NUMERO e \? 12$'
send 3 Enter
check "SIGTSTP burst without job control: the entry went on" wait_for_text 'con almeno 123 CIFRE' 10
send x
check "SIGTSTP burst without job control: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "SIGTSTP burst without job control"
stop_session

# Under job control the stops are real: SIGTSTP and SIGCONT from outside in
# pairs, the program continued in the background of its terminal each time
# but the first (once it has stopped, the shell holds the terminal), where
# taking the terminal stops it again. None of the stops runs inside another;
# afterwards the program is stopped with the terminal handed back, or runs
# in the foreground, and brought to the foreground it goes on.
launch_setup='set -m' at_prompt
perl -e 'for (1 .. 3000) { kill "TSTP", $ARGV[0]; kill "CONT", $ARGV[0]; select(undef, undef, undef, 0.0005) }' "$pid"
stopped_then_back() {
    wait_until 10 at_rest "$pid" || return 1
    process_stopped "$pid" || return 0
    sync_pane && [ "$(pane_settings)" = "$(cat "$work/stty.before")" ] || return 1
    wait_until 10 test ! -e "$work/resume" && resume_job fg
}
check "stop storm under job control: the terminal handed back while stopped, and back" stopped_then_back
check "stop storm under job control: back again" stopped_then_back
settle || exit 1
check "stop storm under job control: the program waits in its entry" screen_shows 'NUMERO e \? 12$'
send 3 Enter
check "stop storm under job control: the entry went on" wait_for_text 'con almeno 123 CIFRE' 10
send x
check "stop storm under job control: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "stop storm under job control"
stop_session

# SIGTSTP and SIGCONT in pairs while the digits of 49999 are shown, on a
# terminal that reads slowly: its tmux server is held up now and then, so
# that the program's writes wait half done. The restore bytes of a stop never
# land inside a control sequence (handed_back finds none cut).
computing
server=$(tmux_cmd display -p '#{pid}')
perl -e 'my ($program, $server) = @ARGV;
    for (1 .. 20) {
        kill "STOP", $server;
        for (1 .. 100) { kill "TSTP", $program; kill "CONT", $program; select(undef, undef, undef, 0.001) }
        kill "CONT", $server;
        select(undef, undef, undef, 0.002);
    }' "$pid" "$server"
check "stop storm on a slow terminal: the display goes to its end" wait_for_text 'DI DECIMALI ESATTI DI e: 50001'
settle || exit 1
send x
check "stop storm on a slow terminal: status 0" [ "$(wait_for_exit)" = 0 ]
handed_back "stop storm on a slow terminal"
stop_session

# --- The terminal gone without a SIGHUP ------------------------------------
# A program in a session of its own reads a terminal that is not its
# controlling one: when that terminal goes away no SIGHUP comes, its reads
# only fail. The program must then end, as a hangup ends it, and not spin.
tmux_cmd new-session -d -x 80 -y 25 "sleep 600"
pane_tty=$(tmux_cmd display -p '#{pane_tty}')
LC_ALL=C.UTF-8 setsid sh -c 'echo $$ > "$1"; exec "$2" < "$3" > "$3" 2>&1' sh "$work/detached.pid" "$program" \
    "$pane_tty" &
wait_for_text 'NUMERO e \?$' || exit 1
detached=$(cat "$work/detached.pid")
{   # (the shell's notice of the job's end is kept out of the log)
    stop_session
    wait_until process_gone "$detached"
} 2> /dev/null
check "the terminal gone without a SIGHUP: the program ends" process_gone "$detached"
kill -s KILL "$detached" 2> /dev/null

finish
