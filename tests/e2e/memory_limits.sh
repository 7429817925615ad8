#!/usr/bin/env bash
# The program under a limit on its address space (ulimit -v), from limits at
# which it cannot even be loaded to limits at which it always computes. Every
# run that starts ends with status 0 and nothing on standard error, and its
# standard output is either the whole dialogue or the dialogue as far as it
# went, followed by the report "Out of memory" as the last line.
#
#   memory_limits.sh PROGRAM [STEP_KB]
#
# Limits from 4 MB to 16 MB go in steps of STEP_KB (64 unless told
# otherwise; by hand, 1 to 4 for the fine sweep), then up to 256 MB in steps
# of 4 MB, where the evaluation's threads find room for some stacks or all.
set -u
source "$(dirname "$0")/script_setup.bash"
step=${2:-64}

# A sanitized build reserves far more address space than any of these limits.
skip_if_sanitized "cannot run under ulimit -v"

limits() {
    seq 4096 "$step" 16384
    seq 20480 4096 262144
}

report_pattern='^'$'\r''$|^Out of memory in module CALCOLA  at address 0001:[0-9A-F]{4}'$'\r''$'
report_length=$(printf '\r\nOut of memory in module CALCOLA  at address 0001:0000\r\n' | wc -c)

# sweep NAME INPUT: every limit with this standard input.
sweep() {
    local name=$1 input=$2
    printf '%b' "$input" > "$work/input"
    "$program" < "$work/input" > "$work/raw"
    mask_time "$work/raw" > "$work/whole"
    local whole_size not_started=0 whole=0 reported=0 bad=0
    whole_size=$(wc -c < "$work/whole")
    for limit in $(limits); do
        bash -c "ulimit -v $limit; exec \"\$0\"" "$program" < "$work/input" > "$work/raw" 2> "$work/err"
        local status=$?
        # The loader's own failures come before any of the program's code.
        if [ $status -eq 127 ] && grep -q -e 'error while loading shared libraries' -e 'cannot allocate TLS' "$work/err"; then
            not_started=$((not_started + 1))
            continue
        fi
        mask_time "$work/raw" > "$work/out"
        local size kept
        size=$(wc -c < "$work/out")
        kept=$((size - report_length))
        if [ $status -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$work/whole"; then
            whole=$((whole + 1))
        elif [ $status -eq 0 ] && [ ! -s "$work/err" ] && [ $kept -ge 0 ] && [ $kept -lt "$whole_size" ] &&
            cmp -s <(head -c $kept "$work/out") <(head -c $kept "$work/whole") &&
            [ "$(tail -c "$report_length" "$work/out" | grep -c -E "$report_pattern")" -eq 2 ]; then
            reported=$((reported + 1))
        else
            bad=$((bad + 1))
            [ $bad -le 5 ] && echo "FAIL $name at $limit KB: status $status, stderr: $(head -c 200 "$work/err")," \
                "output ends: $(tail -c 80 "$work/raw" | tr '\r\n' '  ')"
        fi
    done
    echo "     $name: $whole whole runs, $reported reports of Out of memory, $not_started not loaded, $bad other"
    check "$name: every run that starts ends cleanly" [ $bad -eq 0 ]
    total_whole=$((total_whole + whole))
    total_reported=$((total_reported + reported))
}

total_whole=0
total_reported=0
sweep "49999, scrolled" '49999\r\r'
sweep "49999, paged" '49999\r123\r'"$(printf 'k%.0s' $(seq 20))"'\r'
sweep "100" '100\r\r'

# A sweep that never crossed the edge between the two outcomes proves nothing.
crosses_the_edge() { [ $total_whole -gt 0 ] && [ $total_reported -gt 0 ]; }
check "the sweep crosses from reports to whole runs" crosses_the_edge

finish
