#!/usr/bin/env bash
# Every decimal of the largest request against e computed independently:
# the 7143 groups that the request 49999 prints on redirected output, joined,
# must equal e_decimals.txt (written by e_decimals.py) digit for digit.
set -u
source "$(dirname "$0")/script_setup.bash"
reference=$(dirname "$0")/e_decimals.txt
expected=$(< "$reference")

output=$(printf '49999\r\r' | "$program")
# The display runs from "  e = 2." to the first empty row after it.
digits=$(printf '%s\n' "$output" | tr -d '\r' | sed -n '/^  e = 2\. /,/^$/p' | sed 's/^  e = 2\. //' | tr -d ' \n')

check "49999: ${#digits} decimals equal the ${#expected} of the reference" [ "$digits" = "$expected" ]
if [ "$digits" != "$expected" ]; then
    cmp <(printf '%s' "$digits") <(printf '%s' "$expected") 2>&1 |
        sed -e 's/.*differ: byte \([0-9]*\),.*/first difference at decimal \1/' -e 's/^/     /'
fi
finish
