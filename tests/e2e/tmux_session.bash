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
# `$launch_setup` runs in its shell just before it (a trap, a ulimit), and
# every byte it sends to the terminal is kept in $work/raw.
start_program() {
    local columns=${1:-80} rows=${2:-25} redirections=${3:-}
    cat > "$work/wrapper.sh" <<WRAPPER
until [ -e "$work/go" ]; do sleep 0.02; done
stty -g > "$work/stty.before"
${launch_setup:-}
env ${launch_env:-LC_ALL=C.UTF-8} "$program" $redirections
status=\$?
while [ -n "\$(jobs -s)" ]; do  # stopped, under job control: go on as resume_job says
    until [ -e "$work/resume" ]; do sleep 0.02; done
    resume=\$(cat "$work/resume")
    rm -f "$work/resume"
    \$resume > /dev/null
    status=\$?
    [ "\$resume" = bg ] && { wait 2> /dev/null; status=\$?; }
done
echo \$status > "$work/status"
stty -g > "$work/stty.after"
sleep 600
WRAPPER
    rm -f "$work/status" "$work/stty.after" "$work/go" "$work/raw"
    # The tmux here may hand its panes SIGTTIN and SIGTTOU ignored, which a
    # shell cannot undo: the wrapper starts with them at their defaults.
    tmux_cmd new-session -d -x "$columns" -y "$rows" \
        "perl -e '\$SIG{\$_} = q(DEFAULT) for qw(TTIN TTOU); exec @ARGV' bash $work/wrapper.sh"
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

# How many bells the program has sent to the terminal so far.
bells_sent() { tr -cd '\a' < "$work/raw" | wc -c; }

terminal_settings_restored() { cmp -s "$work/stty.before" "$work/stty.after"; }

check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# Under job control (launch_setup='set -m'), the program runs as a job of the
# wrapper's shell: its own process group, which a stop signal really stops
# (without it, the program shares the wrapper's process group, an orphaned
# one, where the system drops stop signals).
# resume_job fg|bg: the stopped job continued in the foreground or the
# background.
resume_job() { echo "$1" > "$work/resume"; }

# The process state of the program: T while stopped.
program_state() { ps -o stat= -p "$pid" | cut -c1; }

# The process id of the program inside the pane (the wrapper's child).
program_pid() { pgrep -P "$(tmux_cmd display -p '#{pane_pid}')" -f "$program" | head -n 1; }

# at_prompt: the program started at 80 x 25, waiting in its first entry with
# 12 typed; its process id in $pid.
at_prompt() {
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 12
    wait_for_text 'NUMERO e \? 12$' || exit 1
    pid=$(program_pid)
}

# The terminal settings of the pane as they are now.
pane_settings() { stty -g < "$(tmux_cmd display -p '#{pane_tty}')"; }

stop_session() { tmux_cmd kill-server 2>/dev/null; sleep 0.1; }

# The bytes sent to the terminal are the program's control sequences (CSI
# with digits, ";" and "?", a blank before q, and one of H J r m l h q c s),
# CR, LF, BEL and glyphs: no other C0 control, no DEL, no C1 control, whole
# UTF-8 characters, or ASCII alone when the argument is "ascii".
raw_output_is_clean() {
    perl -e '
        local $/;
        my $bytes = <STDIN>;
        $bytes =~ s/\e\[[0-9;?]*[ ]?[HJrmlhqcs]//g;
        exit 1 if $bytes =~ /[\x00-\x06\x08\x09\x0b\x0c\x0e-\x1f\x7f]/;
        if (($ARGV[0] // "") eq "ascii") { exit($bytes =~ /[\x80-\xff]/ ? 1 : 0); }
        utf8::decode($bytes) or exit 1;
        exit($bytes =~ /[\x{80}-\x{9f}]/ ? 1 : 0);
    ' "$@" < "$work/raw"
}

# After the last time the terminal was taken (autowrap switched off, a
# scroll region set), the scroll region is reset and autowrap and the cursor
# are switched back on; after the last time Alt was made to send Esc, that
# mode is switched off and the saved one restored.
terminal_modes_restored() {
    perl -e '
        local $/;
        my $bytes = <STDIN>;
        my $taken = -1;
        $taken = $-[0] while $bytes =~ /\e\[1;\d+r|\e\[\?7l/g;
        my $reset = index($bytes, "\e[r", $taken);
        exit 1 if $taken < 0 || $reset < 0;
        my $rest = substr($bytes, $reset);
        exit 1 unless index($rest, "\e[?7h") >= 0 && index($rest, "\e[?25h") >= 0;
        my $alt = rindex($bytes, "\e[?1036h");
        exit 0 if $alt < 0;
        exit(index($bytes, "\e[?1036l\e[?1036r", $alt) >= 0 ? 0 : 1);
    ' < "$work/raw"
}

handed_back() {  # handed_back CASE: settings, modes and the process
    check "$1: settings handed back" terminal_settings_restored
    check "$1: modes handed back" terminal_modes_restored
    check "$1: nothing but glyphs and its own sequences" raw_output_is_clean
    check "$1: the process is gone" eval '[ -z "$(program_pid)" ]'
}
