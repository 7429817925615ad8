# The set-up every end-to-end script shares. Source it from a script whose
# first argument is the program: it sets $program (made absolute), a scratch
# directory $work that goes when the script ends, check and the counts
# $passes and $failures, the mask for the time row, and the waits that poll
# for a state (wait_until, and what a process is doing).
# tmux_session.bash builds the driver of a real terminal on it.

program=${1:?usage: $(basename "$0") path/to/calcola}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
# Commands that the end of the script runs before the scratch directory goes.
at_exit=()
trap 'for step in "${at_exit[@]}"; do eval "$step"; done; rm -rf "$work"' EXIT
passes=0
failures=0

check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# check_same NAME EXPECTED ACTUAL: the two files byte for byte; when they
# differ, the difference, control bytes shown (^M for CR, ^[ for Esc).
check_same() {
    check "$1" cmp -s "$2" "$3"
    cmp -s "$2" "$3" || diff <(cat -v "$2") <(cat -v "$3") | head -n 40
}

# The counts, and the script's status: 1 if any check failed.
finish() {
    echo "$passes passed, $failures failed"
    exit $((failures > 0))
}

# mask_time [FILE...]: the dialogue (the files, or standard input) with the
# time taken masked, the one row that differs between runs of the same
# request. Bytes as bytes: redirected output is code page 437.
mask_time() { LC_ALL=C sed 's/TEMPO DI CALCOLO: [^ ]* sec\./TEMPO DI CALCOLO: <T> sec./' "$@"; }

# skip_if_sanitized WHY: ends the script as skipped (77) on a build with
# AddressSanitizer or ThreadSanitizer.
skip_if_sanitized() {
    if ldd "$program" 2> /dev/null | grep -q -e libasan -e libtsan; then
        echo "skipped: a sanitized build $1"
        exit 77
    fi
}

# For the scripts that work on the build tree, the directory of the program:
# $build, the source tree $source_dir, the project's $version, and
# $expected_100, what a redirected request of 100 writes.
use_build_tree() {
    build=$(dirname "$program")
    source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    expected_100=$source_dir/tests/e2e/streams/request_100.out
}

# --- Waits ----------------------------------------------------------------
# wait_until [SECONDS] CONDITION...: until CONDITION holds, tried at once,
# then after 5 ms, backing off to every 50 ms; false once SECONDS (30 unless
# told otherwise) have gone by without it. A limit only ends a wait for a
# state that never comes, so each is far beyond what a loaded machine needs.
wait_until() {
    local wait_seconds=30
    if [[ $1 =~ ^[0-9]+$ ]]; then wait_seconds=$1; shift; fi
    local wait_now=${EPOCHREALTIME//[!0-9]/}
    local wait_deadline=$((wait_now + wait_seconds * 1000000)) wait_pause=0.005
    until "$@"; do
        wait_now=${EPOCHREALTIME//[!0-9]/}
        [ "$wait_now" -lt "$wait_deadline" ] || return 1
        sleep "$wait_pause"
        case $wait_pause in 0.005) wait_pause=0.01 ;; 0.01) wait_pause=0.02 ;; *) wait_pause=0.05 ;; esac
    done
}

# read_status PID: from /proc, without starting a process of its own, the
# state of the process in $status_state (R, S, T, Z..., empty once it is
# gone) and in $status_pending whether a signal sent to it has not been
# taken yet (yes or no).
read_status() {
    status_state=
    status_pending=no
    local key value
    while read -r key value; do
        case $key in
            State:) status_state=${value:0:1} ;;
            SigPnd: | ShdPnd:) [[ $value == *[1-9a-f]* ]] && status_pending=yes ;;
        esac
    done 2> /dev/null < "/proc/$1/status"
    return 0
}

process_state() { read_status "$1"; echo "$status_state"; }
process_sleeps() { read_status "$1"; [ "$status_state" = S ]; }
process_stopped() { read_status "$1"; [ "$status_state" = T ]; }
# No such process, or one that has ended and not been reaped yet.
process_gone() { read_status "$1"; [ -z "$status_state" ] || [ "$status_state" = Z ]; }
signal_pending() { read_status "$1"; [ $status_pending = yes ]; }

# bytes_read PID: what the process has read so far, from every descriptor.
bytes_read() {
    local key value
    while read -r key value; do [ "$key" = rchar: ] && echo "$value"; done 2> /dev/null < "/proc/$1/io"
    return 0
}

# waits_for_input PID: the process sleeps in poll(), which is where the
# program waits for a key or for input at a terminal, or, with no terminal,
# in its read of standard input from a pipe (the pause before its key
# prompt sleeps elsewhere, and a write to a terminal that is behind blocks
# in the write), and no signal sent to it is left to take. Right after a
# signal this says that the program has taken it and is waiting again: its
# handler writes to a pipe in that poll, which would not sleep before the
# program had read the pipe. Under a small stack limit the program runs on
# a thread of its own, which the main thread waits for: every thread of the
# process sleeps, and one of them in poll().
waits_for_input() {
    local task polling=no
    for task in /proc/"$1"/task/*; do
        task_sleeps "${task#/proc/}" || return 1
        [ $task_polls = yes ] && polling=yes
    done
    [ $polling = yes ]
}

# task_sleeps PID/task/TID: the thread sleeps with no signal left to take;
# $task_polls tells whether it sleeps in poll() or in a read of a pipe.
task_sleeps() {
    task_polls=no
    read_status "$1"
    [ "$status_state" = S ] && [ $status_pending = no ] || return 1
    local wchan=0
    read -r wchan 2> /dev/null < "/proc/$1/wchan"  # (no line end: read is false, wchan set)
    if [ "${wchan:-0}" = 0 ]; then kernel_shows_wchan || return 1; fi
    [[ $wchan == *poll* || $wchan == *pipe_read* ]] && task_polls=yes
    return 0
}

# A process that has just woken shows no wchan; one of ours that is surely
# asleep tells whether the kernel shows it at all. Without it a wait for
# the program's waiting state cannot be told from a fixed sleep, and the
# script ends as skipped.
kernel_shows_wchan() {
    [ -n "${wchan_shown:-}" ] && return 0
    sleep 60 &
    local sleeper=$!
    wait_until 5 sleeps_where_shown "$sleeper"
    local shown=$?
    kill "$sleeper"
    wait "$sleeper" 2> /dev/null
    if [ $shown != 0 ]; then
        echo "skipped: this kernel does not show where a process sleeps (/proc/PID/wchan)"
        [ $failures -gt 0 ] && exit 1
        exit 77
    fi
    wchan_shown=yes
}
# The process sleeps and shows where: asked again until both hold, as the
# child can sleep for a moment before it has become `sleep`, and wake.
sleeps_where_shown() {
    local wchan=0
    process_sleeps "$1" && read -r wchan 2> /dev/null < "/proc/$1/wchan"
    [ "${wchan:-0}" != 0 ]
}

# wait_for_rest PID: until the process waits for input with every signal
# taken, is stopped, or is gone: nothing more happens until it is sent
# something.
wait_for_rest() { wait_until at_rest "$1"; }
at_rest() { waits_for_input "$1" || process_stopped "$1" || process_gone "$1"; }
