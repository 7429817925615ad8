#!/usr/bin/env bash
# The built program on redirected standard input and output: each
# streams/NAME.in is fed to it and what it writes must equal streams/NAME.out
# byte for byte, the measured time masked. The exit status is always 0.
set -u
source "$(dirname "$0")/script_setup.bash"
cases=$(dirname "$0")/streams
for input in "$cases"/*.in; do
    name=$(basename "$input" .in)
    "$program" < "$input" > "$work/out"
    check "$name: exit status 0" [ $? -eq 0 ]
    mask_time "$work/out" > "$work/masked"
    check_same "$name: the output" "$cases/$name.out" "$work/masked"
done

# The largest request: 7143 groups and the count 50001.
output=$(printf '49999\r\r' | "$program")
groups=$(printf '%s' "$output" | sed -n '/^  e = 2\./,/^\r$/p' | tr -d '\r' | tr ' ' '\n' | grep -c -E '^[0-9]{7}$')
check "request_49999: 7143 groups ($groups)" [ "$groups" -eq 7143 ]
check "request_49999: the count 50001" grep -q $'DI DECIMALI ESATTI DI e: 50001 \r$' <<<"$output"

# A closed standard output or a broken pipe never kills the program.
printf '100\r\r' | "$program" >&- 2>/dev/null
check "unwritable output: status 0 when closed" [ $? -eq 0 ]
printf '49999\r\r' | "$program" | head -c 10 > /dev/null
check "unwritable output: status 0 on a broken pipe" [ "${PIPESTATUS[1]}" -eq 0 ]
finish
