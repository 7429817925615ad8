#!/usr/bin/env bash
# The evaluation under small stack limits (ulimit -s), on redirected streams:
# its threads get stacks of their own size whatever the limit (new threads
# get the limit by default), and on the calling thread it takes a few
# kilobytes, so that 49999 computes and shows every decimal under any limit
# from 24 KB on, on all cores and on one.
#
#   evaluation_stacks.sh PROGRAM
set -u
source "$(dirname "$0")/script_setup.bash"

# A sanitized build needs far more stack than these limits.
if ldd "$program" 2>/dev/null | grep -q -e libasan -e libtsan; then
    echo "skipped: a sanitized build cannot run under these stack limits"
    exit 77
fi

normalized() { LC_ALL=C sed 's/TEMPO DI CALCOLO: [^ ]* sec\./TEMPO DI CALCOLO: <T> sec./' "$1"; }

printf '49999\r\r' > "$work/input"
"$program" < "$work/input" > "$work/raw"
normalized "$work/raw" > "$work/whole"

runs_whole() {  # runs_whole LIMIT_KB [taskset ...]
    local limit=$1
    shift
    bash -c "ulimit -s $limit; exec \"\$@\"" limited "$@" "$program" < "$work/input" > "$work/raw" 2> "$work/err" &&
        [ ! -s "$work/err" ] && normalized "$work/raw" | cmp -s - "$work/whole"
}

for limit in 24 32 48 64 96; do
    check "49999 under ulimit -s $limit, all cores" runs_whole "$limit"
    if command -v taskset > /dev/null; then
        check "49999 under ulimit -s $limit, one core" runs_whole "$limit" taskset -c 0
    fi
done

echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
