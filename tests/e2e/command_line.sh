#!/usr/bin/env bash
# The command line: --help and --version print on standard output with
# status 0, any other argument gets one line on standard error and status 2,
# and none of them touches the terminal: at a real terminal only their text
# arrives there, the settings unchanged.
set -u
source "$(dirname "$0")/tmux_session.bash"
use_build_tree

"$program" --help > "$work/out" 2> "$work/err"
check "--help: status 0" [ $? -eq 0 ]
check "--help: the usage on standard output" grep -q '^Usage: calcola \[--help | --version\]$' "$work/out"
check "--help: nothing on standard error" [ ! -s "$work/err" ]

"$program" --version > "$work/out" 2> "$work/err"
check "--version: status 0" [ $? -eq 0 ]
check "--version: the project version on its first line" [ "$(head -n 1 "$work/out")" = "calcola $version" ]
check "--version: nothing on standard error" [ ! -s "$work/err" ]

for arguments in "--bogus" "-h" "42" "--help extra" "--version --bogus"; do
    # shellcheck disable=SC2086  # the words are the arguments
    "$program" $arguments < /dev/null > "$work/out" 2> "$work/err"
    status=$?
    check "'$arguments': status 2" [ $status -eq 2 ]
    check "'$arguments': one line on standard error" [ "$(wc -l < "$work/err")" -eq 1 ]
    check "'$arguments': nothing on standard output" [ ! -s "$work/out" ]
done

"$program" --help > /dev/full 2> "$work/err"
check "--help to a full device: status 1" [ $? -eq 1 ]
check "--help to a full device: says so" grep -q 'write error' "$work/err"

# At a terminal: the text, and not one control sequence of the screen.
no_control_sequence_sent() { ! program_bytes | grep -q $'\e'; }
text_arrives() { program_bytes | grep -q -F "$1"; }
for case in "--version 0 calcola $version" "--bogus 2 unknown argument '--bogus'"; do
    read -r arguments expected_status text <<<"$case"
    start_program 80 25 "$arguments"
    check "$arguments at a terminal: status $expected_status" [ "$(wait_for_exit)" = "$expected_status" ]
    check "$arguments at a terminal: its text arrives" text_arrives "$text"
    check "$arguments at a terminal: no control sequence sent" no_control_sequence_sent
    check "$arguments at a terminal: settings unchanged" terminal_settings_restored
    stop_session
done

finish
