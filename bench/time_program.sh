#!/usr/bin/env bash
# Times the whole calculator on the request 49999 with its output sent to
# /dev/null and sets beside it, in the same run:
#   - the straight and the fast evaluation of e for 49999, timed in-process
#     by the benchmark binary (the straight one is what the whole run would
#     spend on the evaluation alone without the fast one);
#   - when gp is installed, the general arbitrary-precision calculator
#     computing and printing e to 50010 digits, start-up included.
#
# Usage: bench/time_program.sh [BUILD_DIR]    (default: build)
# The build needs the benchmarks: cmake -DCALCOLA_BENCH=ON.
# Uses hyperfine when it is installed, otherwise a loop over `date +%s%N`.
set -euo pipefail

build_dir=${1:-build}
program=$build_dir/calcola
bench=$build_dir/bench/spigot_bench
runs=20
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT

for binary in "$program" "$bench"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: build with cmake -DCALCOLA_BENCH=ON first" >&2
        exit 1
    fi
done

# The request, then Enter at the offer of the paged display (49999 is above
# 2500) so that every group is shown without a stop; the end of the input
# then ends the closing wait for a key.
printf '49999\r\r' > "$work_dir/request"
program_command="$program < $work_dir/request > /dev/null"

# Prints the median and the least time of a shell command in milliseconds,
# separated by a blank.
measure() {
    local command=$1
    if command -v hyperfine > /dev/null; then
        hyperfine --style none --warmup 3 --runs "$runs" --export-csv "$work_dir/times.csv" \
            "$command" > /dev/null 2>&1
        awk -F, 'NR == 2 { printf "%.2f %.2f\n", $4 * 1000, $7 * 1000 }' \
            "$work_dir/times.csv"
    else
        local start end
        : > "$work_dir/times"
        for ((run = 0; run < runs + 3; ++run)); do
            start=$(date +%s%N)
            eval "$command"
            end=$(date +%s%N)
            ((run >= 3)) && echo $(((end - start) / 1000)) >> "$work_dir/times"
        done
        sort -n "$work_dir/times" | awk '{ t[NR] = $1 }
            END { printf "%.2f %.2f\n", t[int((NR + 1) / 2)] / 1000, t[1] / 1000 }'
    fi
}

# The in-process time of one benchmark of the 49999 request, in milliseconds.
benchmark_time() {
    awk -v name="$1" '
        $1 == "\"name\":" { current = $2; gsub(/[",]/, "", current) }
        $1 == "\"real_time\":" && current == name { value = $2; gsub(/,/, "", value); printf "%.2f", value }
        ' "$work_dir/bench.json"
}

benchmark_counter() {
    awk -v name="$1" -v counter="\"$2\":" '
        $1 == "\"name\":" { current = $2; gsub(/[",]/, "", current) }
        $1 == counter && current == name { value = $2; gsub(/,/, "", value); print value + 0 }
        ' "$work_dir/bench.json"
}

if ! "$program" < "$work_dir/request" 2> /dev/null | grep -q '7573031 4665624 8580963'; then
    echo "warning: $program did not show the last groups of e for 49999;" \
        "its time below is not that of a whole run" >&2
fi

in_words() { echo "median $1 ms, least $2 ms"; }

echo "cores: $(nproc)"
read -r program_ms program_least_ms < <(measure "$program_command")
echo "whole program, printf '49999\\r\\r' | calcola > /dev/null: $(in_words "$program_ms" "$program_least_ms")"

"$bench" --benchmark_filter='^(straight|fast)/3' --benchmark_format=json \
    > "$work_dir/bench.json" 2> /dev/null
straight_ms=$(benchmark_time straight/3)
fast_ms=$(benchmark_time fast/3/real_time)
echo "straight evaluation alone, in-process: $straight_ms ms"
echo "fast evaluation alone, in-process: $fast_ms ms with" \
    "$(benchmark_counter fast/3/real_time threads_used) threads"

# A whole run with the straight evaluation takes at least the straight
# evaluation alone, so this ratio is a lower bound for the whole runs.
echo "straight evaluation alone / whole fast run (median):" \
    "$(awk -v s="$straight_ms" -v p="$program_ms" 'BEGIN { printf "%.0f", s / p }')"

if command -v gp > /dev/null; then
    printf 'default(realprecision, 50010);\nprint(exp(1));\n' > "$work_dir/e.gp"
    read -r gp_ms gp_least_ms < <(measure "gp -q -f $work_dir/e.gp < /dev/null > /dev/null")
    echo "gp, exp(1) to 50010 digits printed to /dev/null: $(in_words "$gp_ms" "$gp_least_ms")"
fi
