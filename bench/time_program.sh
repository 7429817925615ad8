#!/usr/bin/env bash
# Times the whole calculator on the request 49999 (output to /dev/null),
# one run after the other with the general arbitrary-precision calculator
# (its command gp, when installed) computing and printing e to 50010 digits, so that
# the load of a shared machine falls on both alike:
#   - on all cores, and pinned to two of them (taskset -c 0,1);
#   - under load: as many busy processes as cores, started and stopped here,
#     with the evaluation alone beside it in-process, on its own choice of
#     threads and on one thread;
#   - the start-up: the request 0 against a trivial C program;
#   - the straight and the fast evaluation alone, in-process.
# Medians of wall and CPU time (user + system, every thread) and their ratios.
#
# Usage: bench/time_program.sh [BUILD_DIR] [RUNS]    (defaults: build, 30)
# The build needs the benchmarks: cmake -DCALCOLA_BENCH=ON.
set -euo pipefail

build_dir=${1:-build}
runs=${2:-30}
program=$build_dir/calcola
bench=$build_dir/bench/spigot_bench
alternate=$build_dir/bench/alternate_runs
work_dir=$(mktemp -d)
busy_pids=()
stop_load() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    busy_pids=()
}
trap 'stop_load; rm -rf "$work_dir"' EXIT

for binary in "$program" "$bench" "$alternate"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: build with cmake -DCALCOLA_BENCH=ON first" >&2
        exit 1
    fi
done

# The request, then Enter at the offer of the paged display (49999 is above
# 2500) so that every group is shown without a stop; the end of the input
# then ends the closing wait for a key.
printf '49999\r\r' > "$work_dir/request"
printf '0\r' > "$work_dir/request_0"
if ! "$program" < "$work_dir/request" 2> /dev/null | grep -q '7573031 4665624 8580963'; then
    echo "warning: $program did not show the last groups of e for 49999" >&2
fi
have_gp=false
if command -v gp > /dev/null; then
    have_gp=true
    printf 'default(realprecision, 50010);\nprint(exp(1));\n' > "$work_dir/e.gp"
fi

# Alternating runs of calcola and, when there, the general calculator, each
# prefixed by "$@" (taskset, say); prints the medians and the ratios.
compare_whole_runs() {
    local commands=(calcola "$work_dir/request" "$@" "$program")
    if $have_gp; then commands+=(-- "general calculator" /dev/null "$@" gp -q -f "$work_dir/e.gp"); fi
    "$alternate" "$runs" "${commands[@]}" | tee "$work_dir/runs"
    if $have_gp; then
        awk '{ for (i = 1; i <= NF; ++i) { if ($i == "median" && $(i - 1) == "wall") wall[NR] = $(i + 1);
                                             if ($i == "median" && $(i - 1) == "CPU") cpu[NR] = $(i + 1) } }
             END { printf "  calcola / general calculator: wall %.2f x, CPU %.2f x\n", wall[1] / wall[2], cpu[1] / cpu[2] }' \
            "$work_dir/runs"
    fi
}

# The evaluation alone for 49999, in-process: its own choice of threads and
# one thread, repetitions of the two interleaved, medians in milliseconds.
evaluation_alone() {
    "$bench" --benchmark_filter='^(fast/3/real_time|fast_one_thread/3)$' --benchmark_repetitions=9 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2> /dev/null |
        awk '/_median/ { sub(/_median/, "", $1); printf "  %-22s %s ms", $1, $2; for (i = 1; i <= NF; ++i) if ($i ~ /^threads_used=/) printf " (%s)", $i; print "" }'
}

echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "whole run, printf '49999\\r\\r' | calcola > /dev/null, against the general calculator's e to 50010 digits:"
echo "all cores:"
compare_whole_runs
if command -v taskset > /dev/null && (($(nproc) >= 2)); then
    echo "pinned to two cores (taskset -c 0,1):"
    compare_whole_runs taskset -c 0,1
fi

echo "under load ($(nproc) busy processes):"
for ((i = 0; i < $(nproc); ++i)); do
    (while :; do :; done) &
    busy_pids+=($!)
done
sleep 0.5
compare_whole_runs
echo " the evaluation alone, in-process, under the same load:"
evaluation_alone
stop_load

echo "start-up, the request 0 against a trivial C program:"
if command -v cc > /dev/null; then
    printf 'int main(void) { return 0; }\n' > "$work_dir/trivial.c"
    cc -O2 -o "$work_dir/trivial" "$work_dir/trivial.c"
    "$alternate" $((runs * 10)) "calcola, request 0" "$work_dir/request_0" "$program" -- \
        "trivial C program" /dev/null "$work_dir/trivial" | tee "$work_dir/runs"
    awk '{ for (i = 1; i <= NF; ++i) if ($i == "median" && $(i - 1) == "wall") wall[NR] = $(i + 1) }
         END { printf "  calcola - trivial: %.2f ms\n", wall[1] - wall[2] }' "$work_dir/runs"
else
    echo "  (no C compiler)"
fi

echo "the evaluations alone, in-process, for 49999:"
"$bench" --benchmark_filter='^(straight|fast)/3' --benchmark_format=console 2> /dev/null | grep -E '^(straight|fast)/3'
