# Drives the program in a real terminal: a tmux server of its own, 80 x 25
# unless told otherwise, the program started inside a pane through a wrapper
# that records the terminal settings before and after, and its exit status;
# every byte sent to the terminal is kept in $work/raw. Built on
# script_setup.bash (source this one instead, with the program as the first
# argument); then start_program, send keys, wait_for_text, capture_screen.

source "$(dirname "${BASH_SOURCE[0]}")/script_setup.bash"
socket="calcola-test-$$"
tmux_cmd() { tmux -L "$socket" -f /dev/null "$@"; }
at_exit+=('tmux_cmd kill-server 2> /dev/null')

# start_program [columns rows [redirections]], e.g. start_program 80 25 '> out'
# The program's environment is `env $launch_env` (LC_ALL=C.UTF-8 unless
# set), `$launch_setup` runs in the wrapper's shell just before it (a trap,
# set -m) and `$launch_after` just after it ends (what a shell prints next),
# and `ulimit $launch_limits` (say '-v 6016' or '-s 64') applies to the
# program alone. Sets $pane_tty and $pane_pid, and clears $pid.
start_program() {
    local columns=${1:-80} rows=${2:-25} redirections=${3:-}
    local command="env ${launch_env:-LC_ALL=C.UTF-8} \"$program\" $redirections"
    [ -n "${launch_limits:-}" ] && command="(ulimit $launch_limits && exec $command)"
    cat > "$work/wrapper.sh" <<WRAPPER
until [ -e "$work/go" ]; do sleep 0.01; done
stty -g > "$work/stty.before"
# Stopped, under job control: go on as resume_job says, as often as it
# stops, for as long as the job is there (a SIGCONT from outside may have it
# run in the background meanwhile, until it stops again or ends). One
# resume calls the next: a loop would end at the first job that a SIGTSTP
# stops inside it, as a shell ends a loop on the suspend key.
resume_while_stopped() {
    local job=\$(jobs -p)
    [ -n "\$job" ] || return 0
    until [ -e "$work/resume" ] || [ -z "\$(jobs -p)" ]; do sleep 0.01; done
    if [ -e "$work/resume" ]; then
        resume=\$(cat "$work/resume")
        rm -f "$work/resume"
        \$resume > /dev/null
        status=\$?
        [ "\$resume" = bg ] && { wait 2> /dev/null; status=\$?; }
    else
        wait "\$job" 2> /dev/null
        status=\$?
    fi
    resume_while_stopped
}
${launch_setup:-}
$command
status=\$?
resume_while_stopped
${launch_after:-}
echo \$status > "$work/status"
stty -g > "$work/stty.after"
sleep 600
WRAPPER
    rm -f "$work/status" "$work/stty.before" "$work/stty.after" "$work/go" "$work/raw"
    pid=
    # The tmux here may hand its panes SIGTTIN and SIGTTOU ignored, which a
    # shell cannot undo: the wrapper starts with them at their defaults.
    tmux_cmd new-session -d -x "$columns" -y "$rows" \
        "perl -e '\$SIG{\$_} = q(DEFAULT) for qw(TTIN TTOU); exec @ARGV' bash $work/wrapper.sh"
    tmux_cmd pipe-pane -o "cat >> $work/raw"
    read -r pane_pid pane_tty < <(tmux_cmd display -p '#{pane_pid} #{pane_tty}')
    touch "$work/go"
}

send() { tmux_cmd send-keys "$@"; }

# resize_pane COLUMNS ROWS: the window resized, and until its pane's terminal
# has the new size: the program has then been sent its SIGWINCH (tmux may
# resize the terminal after the command has returned).
resize_pane() {
    tmux_cmd resize-window -x "$1" -y "$2"
    wait_until pane_size_is "$1" "$2" && return 0
    echo "the pane never became $1 x $2"
    return 1
}
pane_size_is() { [ "$(stty size < "$pane_tty")" = "$2 $1" ]; }

capture_screen() { tmux_cmd capture-pane -p | sed 's/[[:space:]]*$//'; }

screen_shows() { capture_screen | grep -q -E -- "$1"; }

# wait_for_text PATTERN [SECONDS]: until the screen shows it (grep -E), 30 s
# at most unless told otherwise.
wait_for_text() {
    wait_until "${2:-30}" screen_shows "$1" && return 0
    echo "timed out waiting for: $1"
    capture_screen
    return 1
}

# The bytes that the program (and the wrapper) sent to the terminal, as the
# pane received them, without the markers of sync_pane.
program_bytes() { perl -0777 -pe 's/\e\]2;calcola-sync-[0-9-]*\e\\//g' "$work/raw"; }

# sync_pane: until the pane has taken in every byte written to its terminal
# so far. A title sequence written to the terminal behind them comes out in
# the raw capture after them, and tmux has then drawn what came before it.
# Only for while the program writes nothing (it waits, it is stopped, or it
# has ended), so that the marker never falls inside one of its sequences.
sync_pane() {
    local marker=$'\e]2;calcola-sync-'"${EPOCHREALTIME//[!0-9]/}-$BASHPID"$'\e\\'
    printf '%s' "$marker" > "$pane_tty"
    wait_until grep -q -a -F -- "$marker" "$work/raw" && return 0
    echo "the pane never took in what was written to its terminal"
    return 1
}

# wait_for_exit [SECONDS]: until the program has ended (30 s at most unless
# told otherwise) and the pane holds all it sent; prints its status.
wait_for_exit() {
    if ! wait_until "${1:-30}" test -s "$work/stty.after"; then
        echo "program did not end"
        return 1
    fi
    sync_pane >&2 || return 1
    cat "$work/status"
}

# The process id of the program inside the pane (the wrapper's child).
program_pid() { pgrep -P "$pane_pid" -f "$program" | head -n 1; }

# the_program: until the program runs in the pane; its process id in $pid.
the_program() {
    [ -n "${pid:-}" ] && return 0
    wait_until program_found && return 0
    echo "the program never started"
    return 1
}
program_found() {
    pid=$(program_pid)
    [ -n "$pid" ]
}

# The process state of the program: T while stopped.
program_state() { process_state "$pid"; }

# settle: until the program waits for a key with every signal taken (or is
# stopped, or has ended), and the screen shows all it has sent.
settle() { the_program && wait_for_rest "$pid" && sync_pane; }

# program_waits: until the program waits for a key, every signal taken; at
# the key prompt, past the pause in which it discards what is typed.
program_waits() {
    the_program || return 1
    wait_until waits_for_input "$pid" && return 0
    echo "the program never waited for a key"
    return 1
}

# send_read COUNT KEYS...: sends the keys, COUNT bytes in all, and waits until
# the program has read them and waits for a key again. For a window that
# shows nothing of what the keys do (too small, or the output elsewhere).
send_read() {
    local count=$1 before
    shift
    the_program || return 1
    before=$(bytes_read "$pid")
    send "$@"
    wait_until has_read_and_waits "$pid" $((before + count)) && return 0
    echo "the program never took the $count bytes of: $*"
    return 1
}
has_read_and_waits() { [ "$(bytes_read "$1")" -ge "$2" ] && waits_for_input "$1"; }

# How many bells the program has sent to the terminal so far.
bells_sent() { program_bytes | tr -cd '\a' | wc -c; }

terminal_settings_restored() { cmp -s "$work/stty.before" "$work/stty.after"; }

# Under job control (launch_setup='set -m'), the program runs as a job of the
# wrapper's shell: its own process group, which a stop signal really stops
# (without it, the program shares the wrapper's process group, an orphaned
# one, where the system drops stop signals).
# resume_job fg|bg: the stopped job continued in the foreground or the
# background. The wrapper takes the word when it next looks; in the
# foreground, this waits until the program ($pid) has been continued, as a
# stopped program still shows the screen and is at rest. In the background
# it may stop again at once: the caller waits for that stop itself.
resume_job() {
    echo "$1" > "$work/resume"
    [ "$1" = fg ] || return 0
    wait_until eval '! process_stopped "$pid"' && return 0
    echo "the job was never continued"
    return 1
}

# at_prompt: the program started at 80 x 25, waiting in its first entry with
# 12 typed; its process id in $pid.
at_prompt() {
    start_program
    wait_for_text 'NUMERO e \?$' || exit 1
    send 12
    wait_for_text 'NUMERO e \? 12$' || exit 1
    the_program || exit 1
}

# The terminal settings of the pane as they are now.
pane_settings() { stty -g < "$pane_tty"; }

# Ends the tmux server and waits until it is gone, so that the next session
# starts a server of its own.
stop_session() {
    local server
    server=$(tmux_cmd display -p '#{pid}' 2> /dev/null)
    tmux_cmd kill-server 2> /dev/null
    [ -z "$server" ] || wait_until process_gone "$server"
}

# The bytes sent to the terminal are the program's control sequences (CSI
# with digits, ";" and "?", a blank before q, and one of H J r m l h q c s;
# and, as some terminals' sgr0 holds them, ESC ( B and the shift-in SI), CR,
# LF, BEL and glyphs: no other C0 control, no DEL, no C1 control, whole UTF-8
# characters, or ASCII alone when the argument is "ascii".
raw_output_is_clean() {
    program_bytes | perl -e '
        local $/;
        my $bytes = <STDIN>;
        $bytes =~ s/\e\[[0-9;?]*[ ]?[HJrmlhqcs]|\e\(B|\x0f//g;
        exit 1 if $bytes =~ /[\x00-\x06\x08\x09\x0b\x0c\x0e-\x1f\x7f]/;
        if (($ARGV[0] // "") eq "ascii") { exit($bytes =~ /[\x80-\xff]/ ? 1 : 0); }
        utf8::decode($bytes) or exit 1;
        exit($bytes =~ /[\x{80}-\x{9f}]/ ? 1 : 0);
    ' "$@"
}

# After the last time the terminal was taken (autowrap switched off, a
# scroll region set), the scroll region is reset for the last time and
# autowrap and the cursor are switched back on after that; after the last
# time Alt was made to send Esc, that mode is switched off and the saved one
# restored.
terminal_modes_restored() {
    program_bytes | perl -e '
        local $/;
        my $bytes = <STDIN>;
        my $taken = -1;
        $taken = $-[0] while $bytes =~ /\e\[1;\d+r|\e\[\?7l/g;
        my $reset = rindex($bytes, "\e[r");
        exit 1 if $taken < 0 || $reset < $taken;
        my $rest = substr($bytes, $reset);
        exit 1 unless index($rest, "\e[?7h") >= 0 && index($rest, "\e[?25h") >= 0;
        my $alt = rindex($bytes, "\e[?1036h");
        exit 0 if $alt < 0;
        exit(index($bytes, "\e[?1036l\e[?1036r", $alt) >= 0 ? 0 : 1);
    '
}

handed_back() {  # handed_back CASE: settings, modes and the process
    check "$1: settings handed back" terminal_settings_restored
    check "$1: modes handed back" terminal_modes_restored
    check "$1: nothing but glyphs and its own sequences" raw_output_is_clean
    check "$1: the process is gone" eval '[ -z "$(program_pid)" ]'
}
