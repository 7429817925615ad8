#!/usr/bin/env bash
# The request 49999 on one core: the bench's build of the program for
# Debian's i386 (cross-built with g++-i686-linux-gnu into BENCH_DIR-i386,
# and run here through its own loader, as an amd64 machine runs an i386
# binary) against the bench's amd64 build in BENCH_DIR. i386's baseline has
# no SSE2, so the program asks the processor for SSE2, AVX2 or AVX-512 and
# takes the widest; the i386 build is also timed capped to SSE2 and to the
# x87 (the portable kernel), as older processors would run it. Whole runs,
# standard input and output redirected, alternating (bench/alternate_runs),
# medians of wall time, each against amd64's; then the evaluation alone on
# one thread, in-process (bench/web/evaluation_timing built both ways),
# medians of 51 evaluations in three alternating rounds.
#
# Usage: bench/i386_against_amd64.sh BENCH_DIR [RUNS]   (RUNS: default 31)
#   BENCH_DIR  the bench's own build (make bench: build-bench), built with
#              CALCOLA_BENCH_KERNEL_CHOICE defined and -DCALCOLA_BENCH=ON
set -euo pipefail

bench_dir=${1:?usage: i386_against_amd64.sh BENCH_DIR [RUNS]}
runs=${2:-31}
i386_dir=$bench_dir-i386
triplet=i686-linux-gnu
run_i386=("/usr/$triplet/lib/ld-linux.so.2" --library-path "/usr/$triplet/lib")
alternate=$bench_dir/bench/alternate_runs
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT

for binary in "$bench_dir/calcola" "$alternate"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: make bench builds it" >&2
        exit 1
    fi
done
if ! command -v $triplet-g++ > /dev/null || [[ ! -x ${run_i386[0]} ]]; then
    echo "i386 against amd64: not measured, no cross compiler for i386 (the Debian package g++-$triplet)"
    exit 0
fi
cmake --build "$bench_dir" --target evaluation_timing > /dev/null

# The i386 build: Debian's cross compilers and the target's libraries under
# /usr/TRIPLET, without the terminfo library, which the machine has for
# amd64 only; like the bench's own build, it names the kernel it chose.
if [[ ! -f $i386_dir/build.ninja ]]; then
    cmake -S . -B "$i386_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Linux \
        -DCMAKE_SYSTEM_PROCESSOR=i686 -DCMAKE_CXX_COMPILER=$triplet-g++ -DCMAKE_FIND_ROOT_PATH=/usr/$triplet \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCALCOLA_TERMINFO=OFF \
        -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-DCALCOLA_BENCH_KERNEL_CHOICE > "$work_dir/configure.log" 2>&1 ||
        { cat "$work_dir/configure.log" >&2; exit 1; }
fi
cmake --build "$i386_dir" --target calcola evaluation_timing > "$work_dir/build.log" 2>&1 ||
    { cat "$work_dir/build.log" >&2; exit 1; }

# One core of those this process may use.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
printf '49999\r\r' > "$work_dir/request"
# kernel_of LABEL CAP PROGRAM...: the kernel that the program names for
# 49999 capped to CAP, checked to show the last groups of e.
kernel_of() {
    local label=$1 cap=$2
    shift 2
    if ! CALCOLA_BENCH_KERNEL=$cap "$@" < "$work_dir/request" 2> "$work_dir/kernel" |
        grep -q '7573031 4665624 8580963'; then
        echo "warning: $label did not show the last groups of e for 49999" >&2
    fi
    sed -n 's/^calcola: kernel //p' "$work_dir/kernel" | tail -n 1
}
amd64_kernel=$(kernel_of amd64 auto "$bench_dir/calcola")
i386_kernel=$(kernel_of i386 auto "${run_i386[@]}" "$i386_dir/calcola")
sse2_kernel=$(kernel_of "i386 capped to SSE2" sse2 "${run_i386[@]}" "$i386_dir/calcola")
x87_kernel=$(kernel_of "i386 capped to the x87" portable "${run_i386[@]}" "$i386_dir/calcola")

echo "49999 on one core (core $core), i386 against amd64, medians of $runs alternating whole runs:"
"$alternate" "$runs" "amd64 ($amd64_kernel)" "$work_dir/request" "$core" CALCOLA_BENCH_KERNEL=auto \
    "$bench_dir/calcola" -- \
    "i386 ($i386_kernel)" "$work_dir/request" "$core" CALCOLA_BENCH_KERNEL=auto "${run_i386[@]}" \
    "$i386_dir/calcola" -- \
    "i386 capped ($sse2_kernel)" "$work_dir/request" "$core" CALCOLA_BENCH_KERNEL=sse2 "${run_i386[@]}" \
    "$i386_dir/calcola" -- \
    "i386 on the x87 ($x87_kernel)" "$work_dir/request" "$core" CALCOLA_BENCH_KERNEL=portable "${run_i386[@]}" \
    "$i386_dir/calcola" > "$work_dir/runs"
awk -F'\t' 'NR == 1 { amd64 = $3 }
            { printf "  %-28s %8.2f ms  CPU %8.2f ms  %6.2f x amd64\n", $1, $3, $7, $3 / amd64 }' "$work_dir/runs"

echo "the evaluation of 49999 alone, one thread, in-process, medians of 51 (three alternating rounds):"
for round in 1 2 3; do
    echo "amd64 $(taskset -c "$core" "$bench_dir/bench/web/evaluation_timing" 49999 51)"
    echo "i386 $(taskset -c "$core" "${run_i386[@]}" "$i386_dir/bench/web/evaluation_timing" 49999 51)"
done | sort -k1,1 -k2,2n | awk '{ ms[$1] = ms[$1] " " $2; if (++n[$1] == 2) median[$1] = $2 }
    END { printf "  amd64 %.2f ms (%s), i386 %.2f ms (%s): %.2f x\n", median["amd64"], substr(ms["amd64"], 2),
                 median["i386"], substr(ms["i386"], 2), median["i386"] / median["amd64"] }'
