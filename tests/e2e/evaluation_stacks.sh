#!/usr/bin/env bash
# The evaluation under small stack limits (ulimit -s), on redirected streams:
# its threads get stacks of their own size whatever the limit (new threads
# get the limit by default), and on the calling thread it takes a few
# kilobytes, so that 49999 computes and shows every decimal under any limit
# from 48 KB on, on all cores and on one.
#
#   evaluation_stacks.sh PROGRAM
set -u
source "$(dirname "$0")/script_setup.bash"

skip_if_sanitized "needs far more stack than these limits"

printf '49999\r\r' > "$work/input"
"$program" < "$work/input" | mask_time > "$work/whole"

runs_whole() {  # runs_whole LIMIT_KB [taskset ...]
    local limit=$1
    shift
    bash -c "ulimit -s $limit; exec \"\$@\"" limited "$@" "$program" < "$work/input" > "$work/raw" 2> "$work/err" &&
        [ ! -s "$work/err" ] && mask_time "$work/raw" | cmp -s - "$work/whole"
}

for limit in 48 64 96; do
    check "49999 under ulimit -s $limit, all cores" runs_whole "$limit"
    if command -v taskset > /dev/null; then
        check "49999 under ulimit -s $limit, one core" runs_whole "$limit" taskset -c 0
    fi
done

finish
