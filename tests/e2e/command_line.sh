#!/usr/bin/env bash
# The command line: --help and --version (-h and -V) print on standard
# output with status 0, any other argument gets one line on standard error
# and status 2, and none of them touches the terminal: at a real terminal
# only their text arrives there, the settings unchanged. The version is the
# project's, as the source sets it, whether the program is built or installed.
set -u
source "$(dirname "$0")/tmux_session.bash"
version=$(sed -n 's/^project(calcola VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")

for option in --help -h; do
    "$program" $option > "$work/out" 2> "$work/err"
    check "$option: status 0" [ $? -eq 0 ]
    check "$option: the usage on standard output" \
        grep -q '^Usage: calcola \[-h | --help | -V | --version\]$' "$work/out"
    check "$option: nothing on standard error" [ ! -s "$work/err" ]
done

for option in --version -V; do
    "$program" $option > "$work/out" 2> "$work/err"
    check "$option: status 0" [ $? -eq 0 ]
    check "$option: the project version on its first line" [ "$(head -n 1 "$work/out")" = "calcola $version" ]
    check "$option: nothing on standard error" [ ! -s "$work/err" ]
done

for arguments in "--bogus" "-v" "-hV" "42" "--help extra" "--version --bogus"; do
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
