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

if ldd "$program" 2>/dev/null | grep -q 'lib[at]san'; then
    echo "skipped: a sanitized build reserves more address space than any limit here leaves"
    exit 0
fi

cat > "$work/sweep.sh" <<SWEEP
before=\$(stty -g)
limit=4000 reached=0
while [ \$limit -le 40000 ] && { [ \$reached -eq 0 ] || [ \$limit -le \$((reached + 1500)) ]; }; do
    timeout --foreground -s TERM 0.2 bash -c "ulimit -c 0; ulimit -v \$limit; exec env LC_ALL=C.UTF-8 '$program'" \
        2> /dev/null
    status=\$?
    [ \$status -eq 124 ] && [ \$reached -eq 0 ] && reached=\$limit
    same=yes
    if [ "\$(stty -g)" != "\$before" ]; then same=no; stty "\$before"; fi
    echo "\$limit \$status \$same" >> "$work/results"
    limit=\$((limit + 20))
done
echo "\$reached" > "$work/reached"
sleep 600
SWEEP
tmux_cmd new-session -d -x 80 -y 25 "bash $work/sweep.sh"
waited=0
until [ -s "$work/reached" ] || [ $waited -gt 1200 ]; do sleep 0.1; waited=$((waited + 1)); done

check "the sweep reached the prompt" [ "$(cat "$work/reached" 2> /dev/null || echo 0)" -gt 0 ]
echo "endings (count, status): $(cut -d' ' -f2 "$work/results" | sort | uniq -c | tr -s ' \n' ' ')"
not_restored=$(grep ' no$' "$work/results" | cut -d' ' -f1 | tr '\n' ' ')
check "every limit handed the terminal back${not_restored:+ (not at: $not_restored)}" [ -z "$not_restored" ]
aborted=$(grep ' 134 ' "$work/results" | cut -d' ' -f1 | tr '\n' ' ')
check "no limit ends in an abort${aborted:+ (at: $aborted)}" [ -z "$aborted" ]
exit $((failures > 0))
