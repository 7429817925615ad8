#!/usr/bin/env bash
# The whole calculator timed from fork to exit, standard input and output
# redirected, side by side with the floor program (a trivial C++ program
# built with the same flags), a small C program over MPFR that prints exp(1)
# at N + 10 decimals (bench/mpfr_e.c) and gp doing the same: for 100, 2500,
# 10000 and 49999 decimals, on all cores, on two and on one. Each row is one
# session of alternating runs (bench/alternate_runs), so that the load of a
# shared machine falls on all of them alike; the table gives medians of wall
# and CPU time (user + system, every thread), the ratios to MPFR and to the
# floor, the kernel that ran, and the design's own limit: the one-thread
# evaluation (in-process) divided by the cores, plus the floor. Where the
# processor has AVX-512, the bench's own build of the program runs a second
# time with the AVX2 kernel forced (CALCOLA_BENCH_KERNEL=avx2) for the AVX2
# columns. Then 49999 under load (every core busy; the upper half of them
# busy; the lower half), and
# where the start of a small request goes (the floor program with one thing
# more that the calculator does).
#
# Usage: bench/time_program.sh PROGRAM BENCH_DIR [RUNS]
#   PROGRAM    the program as built (build/calcola)
#   BENCH_DIR  the bench's own build (make bench: build-bench), built with
#              CALCOLA_BENCH_KERNEL_CHOICE defined and -DCALCOLA_BENCH=ON
#   RUNS       runs of each command in a row (default 101); the start-up
#              steps take three times as many
# BENCH_AVX2_COLUMNS=yes in the environment gives the AVX2 columns on a
# processor without AVX-512 too.
set -euo pipefail

program=${1:?usage: time_program.sh PROGRAM BENCH_DIR [RUNS]}
bench_dir=${2:?usage: time_program.sh PROGRAM BENCH_DIR [RUNS]}
runs=${3:-101}
bench_program=$bench_dir/calcola
tools=$bench_dir/bench
alternate=$tools/alternate_runs
floor=$tools/floor_program
mpfr=$tools/mpfr_e
spigot_bench=$tools/spigot_bench
work_dir=$(mktemp -d)
busy_pids=()
stop_load() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    busy_pids=()
}
trap 'stop_load; rm -rf "$work_dir"' EXIT

for binary in "$program" "$bench_program" "$alternate" "$floor" "$tools/c_floor_program" "$tools/startup_probe"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: make bench builds it" >&2
        exit 1
    fi
done

# What can be measured here, and why not where it cannot.
unmeasured=()
have_mpfr=true have_gp=true have_limit=true have_avx2_columns=false
[[ -x $mpfr ]] || { have_mpfr=false; unmeasured+=("MPFR: not measured, $mpfr was not built (no MPFR: the Debian package libmpfr-dev)"); }
command -v gp > /dev/null || { have_gp=false; unmeasured+=("gp: not measured, no gp on the PATH (the Debian package pari-gp)"); }
[[ -x $spigot_bench ]] || { have_limit=false; unmeasured+=("limit: not measured, $spigot_bench was not built (no Google Benchmark: libbenchmark-dev)"); }
flags=$(grep -m 1 '^flags' /proc/cpuinfo 2> /dev/null || true)
if [[ " $flags " == *" avx512f "* ]]; then
    vector_width="AVX-512"
    have_avx2_columns=true
elif [[ " $flags " == *" avx2 "* ]]; then
    vector_width="AVX2 (no AVX-512: its own choice is the AVX2 kernel, so no AVX2 columns)"
else
    vector_width="neither AVX-512 nor AVX2 (no AVX2 columns)"
fi
# BENCH_AVX2_COLUMNS=yes gives the AVX2 columns whatever the processor, so
# that the harness can be tried where they would repeat the others.
[[ ${BENCH_AVX2_COLUMNS:-} == yes ]] && have_avx2_columns=true

# The cores this script may use, one per line; the rows on two cores and on
# one take the first of them.
allowed_cores() {
    local list range
    list=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
    for range in ${list//,/ }; do
        if [[ $range == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
    done
}
mapfile -t cores < <(allowed_cores)
core_count=${#cores[@]}
((core_count >= 2)) || unmeasured+=("two cores: not measured, this process may use only $core_count core")

# The requests as typed: above 2500 the offer of the paged display follows,
# answered with Enter so that every group is shown without a stop; the end
# of the input then ends the closing wait for a key.
for n in 0 100 2500 10000 49999; do
    if ((n > 2500)); then printf '%s\r\r' "$n" > "$work_dir/request_$n"; else printf '%s\r' "$n" > "$work_dir/request_$n"; fi
    printf 'default(realprecision, %s);\nprint(exp(1));\n' $((n + 10)) > "$work_dir/e_$n.gp"
done
for binary in "$program" "$bench_program"; do
    if ! "$binary" < "$work_dir/request_49999" 2> /dev/null | grep -q '7573031 4665624 8580963'; then
        echo "warning: $binary did not show the last groups of e for 49999" >&2
    fi
done
if $have_mpfr && ! "$mpfr" 49999 | grep -q '75730314665624858096'; then
    echo "warning: $mpfr did not print the last decimals of e for 49999" >&2
fi

source "$(dirname "$0")/time_program_rows.sh"
source "$(dirname "$0")/time_program_tables.sh"

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $vector_width"
echo "load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
echo "whole runs from fork to exit, standard input and output redirected; each row one session of $runs alternating runs, medians in ms"
echo "floor: $floor, built with the program's flags, needs $(needed_libraries "$floor"); calcola needs $(needed_libraries "$program")"
echo "MPFR: exp(1) at N + 10 decimals, printed; gp: exp(1) at realprecision N + 10, printed"
for line in "${unmeasured[@]}"; do echo "$line"; done

$have_limit && measure_one_thread_evaluations
for n in 100 2500 10000 49999; do
    measure_row "$n" all
    ((core_count >= 2)) && measure_row "$n" "${cores[0]},${cores[1]}"
    measure_row "$n" "${cores[0]}"
done
print_wall_table
print_cpu_table

measure_under_load
print_load_table

measure_start_up
print_start_up_table
print_goals
echo
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
cp "$results" "$tools/time_program_results.tsv"
echo "every record, with the least time and the quartiles of each: $tools/time_program_results.tsv"
