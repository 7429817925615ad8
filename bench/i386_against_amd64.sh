#!/usr/bin/env bash
# The request 49999 on one core: the program built for Debian's i386
# (cross-built with g++-i686-linux-gnu into BUILD_DIR-i386, and run here
# through its own loader, as an amd64 machine runs an i386 binary) against
# the amd64 build in BUILD_DIR. i386's baseline has no SSE2, so the program
# asks the processor for SSE2, AVX2 or AVX-512 and takes the widest; the
# i386 build is also timed capped to SSE2 and to the x87 (the portable
# kernel), as older processors would run it. Whole runs, standard input and
# output redirected, alternating one of each after the other, medians of
# wall time (bench/alternate_runs), and each against amd64's; then the
# evaluation alone on one thread, in-process (bench/web/evaluation_timing
# built both ways), medians of 51 evaluations.
#
# Usage: bench/i386_against_amd64.sh [BUILD_DIR] [RUNS]   (defaults: build, 31)
# BUILD_DIR needs the benchmarks (cmake -DCALCOLA_BENCH=ON).
set -euo pipefail

build_dir=${1:-build}
runs=${2:-31}
i386_dir=$build_dir-i386
triplet=i686-linux-gnu
run_i386=("/usr/$triplet/lib/ld-linux.so.2" --library-path "/usr/$triplet/lib")
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT

for binary in "$build_dir/calcola" "$build_dir/bench/alternate_runs"; do
    if [[ ! -x $binary ]]; then
        echo "missing $binary: build with cmake -DCALCOLA_BENCH=ON first" >&2
        exit 1
    fi
done
cmake --build "$build_dir" --target evaluation_timing > /dev/null

# The i386 build: Debian's cross compilers and the target's libraries under
# /usr/TRIPLET; without the terminfo library, which the machine has for
# amd64 only. A benchmark's build: it says which kernel it chose.
if [[ ! -f $i386_dir/build.ninja ]]; then
    cmake -S . -B "$i386_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Linux \
        -DCMAKE_SYSTEM_PROCESSOR=i686 -DCMAKE_CXX_COMPILER=$triplet-g++ \
        -DCMAKE_FIND_ROOT_PATH=/usr/$triplet -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCALCOLA_TERMINFO=OFF -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_FLAGS=-DCALCOLA_BENCH_KERNEL_CHOICE > "$work_dir/configure.log" 2>&1 ||
        { cat "$work_dir/configure.log" >&2; exit 1; }
fi
cmake --build "$i386_dir" --target calcola evaluation_timing > "$work_dir/build.log" 2>&1 ||
    { cat "$work_dir/build.log" >&2; exit 1; }

# One core of those this process may use.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
printf '49999\r\r' > "$work_dir/request"
for cap in auto sse2 portable; do
    if ! CALCOLA_BENCH_KERNEL=$cap "${run_i386[@]}" "$i386_dir/calcola" < "$work_dir/request" 2> "$work_dir/kernel_$cap" |
        grep -q '7573031 4665624 8580963'; then
        echo "warning: the i386 build capped to $cap did not show the last groups of e for 49999" >&2
    fi
done
kernel_of() { sed -n 's/^calcola: kernel //p' "$work_dir/kernel_$1" | head -n 1; }

echo "49999 on one core (core $core), i386 against amd64, medians of $runs alternating whole runs:"
on_core=(taskset -c "$core")
"$build_dir/bench/alternate_runs" "$runs" amd64 "$work_dir/request" "${on_core[@]}" "$build_dir/calcola" -- \
    "i386 ($(kernel_of auto))" "$work_dir/request" env CALCOLA_BENCH_KERNEL=auto "${on_core[@]}" \
    "${run_i386[@]}" "$i386_dir/calcola" -- \
    "i386 capped to $(kernel_of sse2)" "$work_dir/request" env CALCOLA_BENCH_KERNEL=sse2 "${on_core[@]}" \
    "${run_i386[@]}" "$i386_dir/calcola" -- \
    "i386 capped to $(kernel_of portable) (x87)" "$work_dir/request" env CALCOLA_BENCH_KERNEL=portable \
    "${on_core[@]}" "${run_i386[@]}" "$i386_dir/calcola" 2> /dev/null | tee "$work_dir/runs"
awk '{ for (i = 1; i <= NF; ++i) if ($i == "median" && $(i - 1) == "wall") { wall[NR] = $(i + 1); break }
       label[NR] = substr($0, 1, 40); sub(/ +$/, "", label[NR]) }
     END { for (r = 2; r <= NR; ++r) printf "  %s / amd64: %.2f x\n", label[r], wall[r] / wall[1] }' "$work_dir/runs"

echo "the evaluation of 49999 alone, one thread, in-process, medians of 51 (three alternating rounds):"
for round in 1 2 3; do
    echo "amd64 $("${on_core[@]}" "$build_dir/bench/web/evaluation_timing" 49999 51)"
    echo "i386 $("${on_core[@]}" "${run_i386[@]}" "$i386_dir/bench/web/evaluation_timing" 49999 51)"
done | sort -k1,1 -k2,2n | awk '{ ms[$1] = ms[$1] " " $2; if (++n[$1] == 2) median[$1] = $2 }
    END { printf "  amd64 %.2f ms (%s), i386 %.2f ms (%s): %.2f x\n", median["amd64"], substr(ms["amd64"], 2),
                 median["i386"], substr(ms["i386"], 2), median["i386"] / median["amd64"] }'
