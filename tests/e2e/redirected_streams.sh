#!/usr/bin/env bash
# The built program on redirected standard input and output: each
# streams/NAME.in is fed to it and what it writes must equal streams/NAME.out
# byte for byte, the measured time masked. The exit status is always 0.
set -u
program=${1:?usage: redirected_streams.sh path/to/calcola}
cases=$(dirname "$0")/streams
failures=0
for input in "$cases"/*.in; do
    name=$(basename "$input" .in)
    actual=$(mktemp)
    "$program" < "$input" > "$actual"
    status=$?
    sed -i 's/TEMPO DI CALCOLO: [^ ]* sec\./TEMPO DI CALCOLO: <T> sec./' "$actual"
    if [ "$status" -ne 0 ]; then
        echo "FAIL $name: exit status $status"
        failures=$((failures + 1))
    elif ! cmp -s "$actual" "$cases/$name.out"; then
        echo "FAIL $name: output differs"
        diff <(cat -A "$cases/$name.out") <(cat -A "$actual") | head -20
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
    rm -f "$actual"
done

# The largest request: 7143 groups and the count 50001.
output=$(printf '49999\r\r' | "$program")
groups=$(printf '%s' "$output" | sed -n '/^  e = 2\./,/^\r$/p' | tr -d '\r' | tr ' ' '\n' | grep -c -E '^[0-9]{7}$')
if [ "$groups" -ne 7143 ] || ! printf '%s' "$output" | grep -q $'DI DECIMALI ESATTI DI e: 50001 \r$'; then
    echo "FAIL request_49999: $groups groups"
    failures=$((failures + 1))
else
    echo "ok   request_49999"
fi

# A closed standard output or a broken pipe never kills the program.
printf '100\r\r' | "$program" >&- 2>/dev/null
status_closed=$?
printf '49999\r\r' | "$program" | head -c 10 > /dev/null
status_pipe=${PIPESTATUS[1]}
if [ "$status_closed" -ne 0 ] || [ "$status_pipe" -ne 0 ]; then
    echo "FAIL unwritable output: status $status_closed (closed), $status_pipe (broken pipe)"
    failures=$((failures + 1))
else
    echo "ok   unwritable output"
fi
exit $((failures > 0))
