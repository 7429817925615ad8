#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each of them
# for the given number of seconds (60 by default) from its seed corpus.
# Fails on the first target that crashes or breaks an invariant; the input
# that did it is left in build-fuzz/crashes/.
#
#   fuzz/run.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
jobs=${JOBS:-8}
[ "$jobs" -gt 8 ] && jobs=8

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "$jobs" > "$build/build.log" || { cat "$build/build.log"; exit 1; }

# A Latin-1 locale for the renderer's glyph table, compiled here when the
# system has none.
locales=$build/locale
if [ ! -d "$locales/en_US.ISO-8859-1" ]; then
    mkdir -p "$locales"
    localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" > /dev/null 2>&1 || true
fi
export LOCPATH=$PWD/$locales

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
    seeds=fuzz/corpus/${target%_fuzz}
    # New inputs go to a scratch corpus, so the committed seeds stay small.
    scratch=$build/corpus/${target%_fuzz}
    mkdir -p "$scratch"
    log=$build/$target.log
    echo "== $target: $seconds s"
    status=0
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" "$scratch" "$seeds" > "$log" 2>&1 || status=$?
    grep -E '^stat::number_of_executed_units|^stat::peak_rss|^Done|invariant broken|^SUMMARY|ERROR|runtime error' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        echo "FAIL $target (status $status); the input is in $build/crashes/"
        exit 1
    fi
done
echo "fuzzing passed: ${targets[*]}"
