# Drives the program in a real terminal: a tmux server of its own, 80 x 25
# unless told otherwise, the program started inside a pane through a wrapper
# that records the terminal settings before and after, and its exit status.
# Source it; then start_program, send keys, wait_for_text, capture_screen.

program=${1:?usage: $0 path/to/calcola}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
socket="calcola-test-$$"
tmux_cmd() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_cmd kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failures=0

# start_program [columns rows [redirections]], e.g. start_program 80 25 '> out'
# The program's environment is `env $launch_env` (LC_ALL=C.UTF-8 unless set),
# and every byte it sends to the terminal is kept in $work/raw.
start_program() {
    local columns=${1:-80} rows=${2:-25} redirections=${3:-}
    cat > "$work/wrapper.sh" <<WRAPPER
until [ -e "$work/go" ]; do sleep 0.02; done
stty -g > "$work/stty.before"
env ${launch_env:-LC_ALL=C.UTF-8} "$program" $redirections
echo \$? > "$work/status"
stty -g > "$work/stty.after"
sleep 600
WRAPPER
    rm -f "$work/status" "$work/stty.after" "$work/go" "$work/raw"
    tmux_cmd new-session -d -x "$columns" -y "$rows" "bash $work/wrapper.sh"
    tmux_cmd pipe-pane -o "cat >> $work/raw"
    touch "$work/go"
}

send() { tmux_cmd send-keys "$@"; }

capture_screen() { tmux_cmd capture-pane -p | sed 's/[[:space:]]*$//'; }

# wait_for_text PATTERN [SECONDS]: until the screen shows it (grep -E), 10 s
# at most unless told otherwise.
wait_for_text() {
    local tries=0 limit=$((${2:-10} * 10))
    until capture_screen | grep -q -E -- "$1"; do
        tries=$((tries + 1))
        if [ $tries -gt $limit ]; then
            echo "timed out waiting for: $1"
            capture_screen
            return 1
        fi
        sleep 0.1
    done
}

# wait_for_exit: until the program has ended; prints its status.
wait_for_exit() {
    local tries=0
    until [ -s "$work/status" ] && [ -s "$work/stty.after" ]; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && { echo "program did not end"; return 1; }
        sleep 0.1
    done
    cat "$work/status"
}

terminal_settings_restored() { cmp -s "$work/stty.before" "$work/stty.after"; }

check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# The process id of the program inside the pane (the wrapper's child).
program_pid() { pgrep -P "$(tmux_cmd display -p '#{pane_pid}')" -f "$program" | head -n 1; }

# The terminal settings of the pane as they are now.
pane_settings() { stty -g < "$(tmux_cmd display -p '#{pane_tty}')"; }

stop_session() { tmux_cmd kill-server 2>/dev/null; sleep 0.1; }
