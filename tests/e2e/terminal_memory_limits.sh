#!/usr/bin/env bash
# Taking the terminal under address-space limits (ulimit -v) in steps of
# 20 KB, from where the program cannot even start to 1.5 MB past the first
# limit at which it reaches its first prompt: wherever in the start it runs
# out (loading, reading terminfo and the locale, raw mode, the first screen)
# and however it ends (a fault, a signal from outside), the terminal's
# settings are handed back. A program that reaches the prompt is ended by
# SIGTERM. Memory that runs out is reported, never an abort.
set -u
source "$(dirname "$0")/tmux_session.bash"
skip_if_sanitized "reserves more address space than any limit here leaves"

# The sweep runs in the pane, one run after the other. For each, a watcher
# reads the raw capture from where that run began and sends SIGTERM once
# the prompt has come; the run's start is where a marker, written to the
# terminal after the run before had ended, comes out in the capture.
cat > "$work/sweep.sh" <<SWEEP
#!/usr/bin/env bash
capture_holds() { tail -c +\$((\$2 + 1)) "$work/raw" | grep -q -a -F -- "\$1"; }  # capture_holds TEXT FROM
end_at_prompt() {  # end_at_prompt FROM
    until capture_holds 'NUMERO e ?' "\$1"; do sleep 0.005; done
    until [ -s "$work/run.pid" ]; do sleep 0.005; done
    touch "$work/run.prompt"
    kill -s TERM "\$(cat "$work/run.pid")"
}
before=\$(stty -g)
limit=4000 reached=0
while [ \$limit -le 40000 ] && { [ \$reached -eq 0 ] || [ \$limit -le \$((reached + 1500)) ]; }; do
    marker=\$(printf '\e]2;sweep-%s\e\\\\' \$limit)
    printf '%s' "\$marker"
    until capture_holds "\$marker" 0; do sleep 0.005; done
    rm -f "$work/run.pid" "$work/run.prompt"
    # Taken here, not in the watcher's arguments: those are expanded in the
    # job itself, which may start only after the program has drawn its prompt.
    start=\$(stat -c %s "$work/raw")
    end_at_prompt "\$start" &
    watcher=\$!
    # A run that neither reaches its prompt nor ends is ended all the same.
    timeout --foreground -s TERM 20 \\
        bash -c "echo \\\$\\\$ > '$work/run.pid'; ulimit -c 0; ulimit -v \$limit; exec env LC_ALL=C.UTF-8 '$program'" \\
        2> /dev/null
    status=\$?
    kill \$watcher 2> /dev/null
    wait \$watcher 2> /dev/null
    [ -e "$work/run.prompt" ] && [ \$reached -eq 0 ] && reached=\$limit
    same=yes
    if [ "\$(stty -g)" != "\$before" ]; then same=no; stty "\$before"; fi
    echo "\$limit \$status \$same" >> "$work/results"
    limit=\$((limit + 20))
done
echo "\$reached" > "$work/reached"
SWEEP
chmod +x "$work/sweep.sh"
program=$work/sweep.sh start_program
wait_until 240 test -s "$work/reached"

check "the sweep reached the prompt" [ "$(cat "$work/reached" 2> /dev/null || echo 0)" -gt 0 ]
echo "endings (count, status): $(cut -d' ' -f2 "$work/results" | sort | uniq -c | tr -s ' \n' ' ')"
not_restored=$(grep ' no$' "$work/results" | cut -d' ' -f1 | tr '\n' ' ')
check "every limit handed the terminal back${not_restored:+ (not at: $not_restored)}" [ -z "$not_restored" ]
aborted=$(grep ' 134 ' "$work/results" | cut -d' ' -f1 | tr '\n' ' ')
check "no limit ends in an abort${aborted:+ (at: $aborted)}" [ -z "$aborted" ]
finish
