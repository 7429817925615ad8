#!/usr/bin/env bash
# The program on standard streams that are closed, broken, full, endless or
# odd, and in surroundings it does not expect: it never crashes, always ends
# with status 0 and says what its normal dialogue says.
set -u
source "$(dirname "$0")/script_setup.bash"
status_is_0() { [ "$1" -eq 0 ]; }

# What the program writes when standard input has nothing at all.
prompt='quante cfre decimali esatte vuoi per il  NUMERO e ? '
title=' ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------'
printf '\r\n%s\r\n\r\n%s\r\nInput past end of file in module CALCOLA  at address 0001:0050\r\n' \
    "$title" "$prompt" > "$work/no_input.expected"

# --- Standard output that cannot be written -------------------------------
printf '100\r\r' | "$program" >&-
check "standard output closed: status 0" status_is_0 $?
printf '100\r\r' | "$program" >&- 2>&-
check "standard output and error closed: status 0" status_is_0 $?
printf '100\r\r' | "$program" > /dev/full
check "standard output full (/dev/full): status 0" status_is_0 $?
printf '49999\r\r' | "$program" | head -c 10 > /dev/null
check "broken pipe after ten bytes: status 0" status_is_0 "${PIPESTATUS[1]}"
printf '49999\r\r' | "$program" | true
check "broken pipe before the first byte: status 0" status_is_0 "${PIPESTATUS[1]}"

# --- Standard input that has nothing --------------------------------------
for way in closed devnull directory both_closed; do
    case $way in
        closed) "$program" <&- > "$work/out" ;;
        devnull) "$program" < /dev/null > "$work/out" ;;
        directory) "$program" < / > "$work/out" ;;  # every read fails
        both_closed) "$program" <&- >&- ;;
    esac
    status=$?
    check "standard input $way: status 0" status_is_0 $status
    [ $way = both_closed ] && continue
    check "standard input $way: Input past end of file at 0001:0050" cmp -s "$work/out" "$work/no_input.expected"
done

# --- A paste of 100,000 characters into an entry ---------------------------
# Typed bytes are gathered 16 at a time; a group that would pass 255 bytes is
# refused whole with one bell. So 15 groups (240 bytes) go in and each of the
# 6235 groups after them rings; the dialogue then goes on as usual.
{ head -c 100000 /dev/zero | tr '\0' 7; printf '\r100\r\r'; } > "$work/paste.in"
"$program" < "$work/paste.in" > "$work/paste.out"
check "100,000 characters pasted: status 0" status_is_0 $?
entry=$(tr -d '\a' < "$work/paste.out" | grep -a -o "NUMERO e ? 7*" | head -n 1)
check "the pasted entry holds 240 bytes" [ "${#entry}" -eq $((11 + 240)) ]
check "one bell for each refused group" [ "$(tr -cd '\a' < "$work/paste.out" | wc -c)" -eq 6235 ]
check "the pasted value is refused as too large" grep -a -q 'valore troppo grande' "$work/paste.out"
check "the next entry is computed" grep -a -q $'DI DECIMALI ESATTI DI e: 105 \r$' "$work/paste.out"

# --- Locales, terminal names and the environment ---------------------------
# On streams the dialogue is bytes of code page 437 whatever the locale says:
# the degree sign stays the byte 0xF8.
printf '100\r\r' | "$program" > "$work/reference.out"
for environment in "LC_ALL=C" "LC_ALL=POSIX" "LC_ALL=xx_YY.nonexistent" "TERM=dumb" "-u TERM" "-i"; do
    # shellcheck disable=SC2086
    printf '100\r\r' | env $environment "$program" > "$work/env.out"
    status=$?
    check "env $environment: status 0, the same bytes" \
        eval '[ $status -eq 0 ] && cmp -s <(mask_time "$work/env.out") <(mask_time "$work/reference.out")'
done
check "the degree sign is the byte 0xF8" grep -a -q $'N\xf8 DI DECIMALI' "$work/reference.out"

# --- Signals while the program waits on a redirected standard input --------
# Without a terminal there is nothing to hand back: the signal ends the
# program at once, as it ends any program that does not catch it. (The
# shell's own notice of a job ended by a signal is kept out of the log.) A
# background job of a script starts with SIGINT ignored, and the program
# keeps a signal ignored that it was started with: the default is restored
# for it here. SIGPIPE sent from outside is such a signal too; the
# program's own write to a closed pipe only ends that output.
for signal in TERM HUP INT PIPE; do
    mkfifo "$work/fifo.$signal"
    env --default-signal=INT "$program" < "$work/fifo.$signal" > "$work/signal.out" &
    pid=$!
    exec 3> "$work/fifo.$signal"   # a writer that never writes: the program waits
    printf '12' >&3
    wait_until waits_for_input "$pid"
    kill -s "$signal" "$pid"
    check "SIG$signal while waiting on standard input ends the program" wait_until process_gone "$pid"
    exec 3>&-
    wait "$pid"
    status=$?
    check "SIG$signal: the program ended by it" [ $status -eq $((128 + $(kill -l "$signal"))) ]
done 2> /dev/null

# Started with SIGHUP ignored (nohup), the program keeps it ignored.
mkfifo "$work/fifo.nohup"
nohup "$program" < "$work/fifo.nohup" > "$work/nohup.out" 2> /dev/null &
pid=$!
exec 3> "$work/fifo.nohup"
wait_until waits_for_input "$pid"
kill -s HUP "$pid"
wait_for_rest "$pid"
check "SIGHUP ignored under nohup" eval '! process_gone "$pid"'
printf '5\r\r' >&3
exec 3>&-
wait "$pid"
check "the run under nohup completes" grep -a -q 'DI DECIMALI ESATTI DI e: 7 ' "$work/nohup.out"

finish
