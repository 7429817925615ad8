#!/usr/bin/env bash
# Standard output down a pipe or into a file, the keyboard at the terminal
# (calcola | tee e.txt, calcola > out.txt): the program neither clears nor
# draws on the terminal. The entry is echoed where the terminal's cursor
# stands, after the question when the output comes back to the terminal, and
# edited on that line; the output gets the very bytes of a run on redirected
# streams.
set -u
source "$(dirname "$0")/tmux_session.bash"

# No sequence but the keyboard's own mode (xterm's 1036, set and given back):
# nothing cleared, placed or scrolled.
nothing_drawn() { ! program_bytes | perl -pe 's/\e\[\?1036[shlr]//g' | grep -q -a $'\e'; }

launch_setup='echo "before the program"'
start_program 80 25 '| cat'
wait_for_text 'NUMERO e \?$' || exit 1
send 4 2
check "| cat: the typed entry after the question" wait_for_text 'NUMERO e \? 42$'
send BSpace 3 Left Left Insert 1
check "| cat: edited on its line" wait_for_text 'NUMERO e \? 143$'
check "| cat: the terminal was not cleared" screen_shows '^before the program$'
send Enter
wait_for_text 'SE VUOI USCIRE' || exit 1
check "| cat: the entry stays after the question, once" screen_shows '^quante cfre decimali esatte vuoi per il  NUMERO e \? 143$'
check "| cat: 143 computed" screen_shows 'con almeno 143 CIFRE'
send x
check "| cat: status 0" [ "$(wait_for_exit)" = 0 ]
check "| cat: settings handed back" terminal_settings_restored
check "| cat: nothing drawn, nothing cleared" nothing_drawn
stop_session

# Into a file: the echo where the cursor stands, under what was there.
start_program 80 25 "> $work/out"
program_waits || exit 1
send 1 0 9
check "> file: the entry echoed where the cursor stands" wait_for_text '^109$'
send BSpace 0
check "> file: edited there" wait_for_text '^100$'
check "> file: the terminal was not cleared" screen_shows '^before the program$'
send Enter
program_waits || exit 1
send x
check "> file: status 0" [ "$(wait_for_exit)" = 0 ]
check "> file: settings handed back" terminal_settings_restored
check "> file: nothing drawn, nothing cleared" nothing_drawn
printf '100\r' | "$program" | mask_time > "$work/redirected"
mask_time "$work/out" > "$work/out.masked"
check_same "> file: the bytes of the same dialogue on redirected streams" "$work/redirected" "$work/out.masked"
stop_session
finish
