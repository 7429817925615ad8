#!/usr/bin/env bash
# Times the whole calculator, start-up included, standard input and output
# redirected, against two anchors that print e to as many digits: a small C
# program over MPFR (bench/mpfr_e.c: exp(1) at N + 10 decimals) and, when it
# is installed, the general arbitrary-precision calculator gp. Runs of the
# three alternate, one of each after the other, so that the load of a shared
# machine falls on all of them alike; medians of wall and CPU time (user +
# system, every thread) and their ratios, as two tables:
#   - 49999 on all cores, on cores 0 and 1 (taskset -c 0,1), on one core
#     (taskset -c 0); 100, 2500 and 10000 on all cores;
#   - then 49999 under load (as many busy processes as cores, started and
#     stopped here), with the evaluation alone beside it in-process on its own
#     choice of threads and on one thread;
#   - the start-up, the request 0, against a trivial C program;
#   - the straight and the fast evaluation alone, in-process.
#
# Usage: bench/time_program.sh [BUILD_DIR] [RUNS]    (defaults: build, 31)
# The build needs the benchmarks: cmake -DCALCOLA_BENCH=ON.
set -euo pipefail

build_dir=${1:-build}
runs=${2:-31}
program=$build_dir/calcola
bench=$build_dir/bench/spigot_bench
alternate=$build_dir/bench/alternate_runs
mpfr=$build_dir/bench/mpfr_e
work_dir=$(mktemp -d)
busy_pids=()
stop_load() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    busy_pids=()
}
trap 'stop_load; rm -rf "$work_dir"' EXIT

for binary in "$program" "$bench" "$alternate" "$mpfr"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: build with cmake -DCALCOLA_BENCH=ON first" >&2
        exit 1
    fi
done
have_gp=false
command -v gp > /dev/null && have_gp=true
have_taskset=false
command -v taskset > /dev/null && (($(nproc) >= 2)) && have_taskset=true

# The requests as typed: above 2500 the offer of the paged display follows,
# answered with Enter so that every group is shown without a stop; the end
# of the input then ends the closing wait for a key.
for n in 0 100 2500 10000 49999; do
    if ((n > 2500)); then printf '%s\r\r' "$n" > "$work_dir/request_$n"; else printf '%s\r' "$n" > "$work_dir/request_$n"; fi
    $have_gp && printf 'default(realprecision, %s);\nprint(exp(1));\n' $((n + 10)) > "$work_dir/e_$n.gp"
done
if ! "$program" < "$work_dir/request_49999" 2> /dev/null | grep -q '7573031 4665624 8580963'; then
    echo "warning: $program did not show the last groups of e for 49999" >&2
fi
if ! "$mpfr" 49999 | grep -q '75730314665624858096'; then
    echo "warning: $mpfr did not print the last decimals of e for 49999" >&2
fi

# One row: N and a prefix ("taskset -c 0,1", say, or nothing); the medians
# of calcola, MPFR and gp, alternating, appended to $work_dir/rows as
# "label wall cpu" per command after the row's name.
measure_row() {
    local name=$1 n=$2
    shift 2
    local commands=(calcola "$work_dir/request_$n" "$@" "$program" -- mpfr /dev/null "$@" "$mpfr" "$n")
    $have_gp && commands+=(-- gp /dev/null "$@" gp -q -f "$work_dir/e_$n.gp")
    "$alternate" "$runs" "${commands[@]}" > "$work_dir/runs"
    sed 's/^/    /' "$work_dir/runs" >&2
    awk -v name="$name" '{ for (i = 1; i <= NF; ++i) { if ($i == "median" && $(i - 1) == "wall") wall = $(i + 1);
                                                       if ($i == "median" && $(i - 1) == "CPU") cpu = $(i + 1) }
                           line = line " " $1 " " wall " " cpu }
                         END { print name "\t" line }' "$work_dir/runs" >> "$work_dir/rows"
}

# The two tables from the rows: calcola against MPFR, then against gp.
print_tables() {
    local anchor label
    for anchor in mpfr gp; do
        [[ $anchor == gp ]] && ! $have_gp && continue
        label=$([[ $anchor == mpfr ]] && echo MPFR || echo gp)
        echo
        echo "| request | calcola | $label | ratio | calcola CPU | $label CPU | ratio |"
        echo "|---|---|---|---|---|---|---|"
        awk -F'\t' -v anchor="$anchor" '{
            n = split($2, f, " ")
            for (i = 1; i + 2 <= n; i += 3) { wall[f[i]] = f[i + 1]; cpu[f[i]] = f[i + 2] }
            printf "| %s | %.2f ms | %.2f ms | %.2f | %.2f ms | %.2f ms | %.2f |\n", $1, wall["calcola"], wall[anchor],
                   wall["calcola"] / wall[anchor], cpu["calcola"], cpu[anchor], cpu["calcola"] / cpu[anchor]
        }' "$work_dir/rows"
    done
}

# The evaluation alone for 49999, in-process: its own choice of threads
# (workers made ready just before, as the program does) and one thread,
# repetitions of the two interleaved, medians in milliseconds.
evaluation_alone() {
    "$bench" --benchmark_filter='^(fast/3/real_time|fast_one_thread/3)$' --benchmark_repetitions=9 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2> /dev/null |
        awk '/_median/ { sub(/_median/, "", $1); printf "  %-22s %s ms", $1, $2; for (i = 1; i <= NF; ++i) if ($i ~ /^threads_used=/) printf " (%s)", $i; print "" }'
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "whole runs, standard input and output redirected, medians of $runs alternating runs"
echo "(calcola; MPFR: $mpfr N, exp(1) at N + 10 decimals$($have_gp && echo "; gp: exp(1) at realprecision N + 10"))"
: > "$work_dir/rows"
echo "49999, all cores:" >&2
measure_row "49999, all cores" 49999
if $have_taskset; then
    echo "49999, cores 0,1:" >&2
    measure_row "49999, cores 0,1" 49999 taskset -c 0,1
    echo "49999, one core:" >&2
    measure_row "49999, one core" 49999 taskset -c 0
fi
for n in 100 2500 10000; do
    echo "$n:" >&2
    measure_row "$n" "$n"
done
print_tables

echo
echo "under load ($(nproc) busy processes):"
for ((i = 0; i < $(nproc); ++i)); do
    (while :; do :; done) &
    busy_pids+=($!)
done
sleep 0.5
: > "$work_dir/rows"
measure_row "49999, all cores, $(nproc) busy processes" 49999
print_tables
echo " the evaluation alone, in-process, under the same load:"
evaluation_alone
stop_load

echo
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

echo
echo "the evaluations alone, in-process, for 49999:"
"$bench" --benchmark_filter='^(straight|fast|fast_warm|fast_one_thread)/3' --benchmark_format=console 2> /dev/null |
    grep -E '^(straight|fast|fast_warm|fast_one_thread)/3'
