#!/usr/bin/env bash
# architectures.sh [ARCHITECTURE...]
#
# The program and its unit tests on Debian's architectures (all nine unless
# some are named): amd64 built here, each other one cross-built with
# Debian's cross compilers (cmake/toolchains/ARCHITECTURE.cmake) and run
# under qemu-user (i386 through its own loader, which amd64 runs). For
# each: the build without the terminfo library and, unless TERMINFO=no, the
# build with it (the target's libncurses-dev, fetched and unpacked in the
# tree), each warning an error; the unit suite; and the stream table: every
# dialogue of tests/e2e/streams on redirected streams, byte for byte, and
# the request 49999, whose bytes must equal amd64's and whose decimals the
# known ones (tests/e2e/e_decimals.txt). Then a table of architecture x
# builds / unit suite / stream table; the status is 1 when any cell failed.
#
# GoogleTest is built for each target from Debian's sources in
# /usr/src/googletest. Everything goes under build-arch-ARCHITECTURE/
# (googletest/, plain/, terminfo/, terminfo-root/ and the logs); a tree that
# is there is built again, not configured again. JOBS sets the parallel
# compile jobs.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
jobs=${JOBS:-$(nproc)}
all_architectures=(amd64 arm64 armel armhf i386 mips64el ppc64el riscv64 s390x)
architectures=("${@:-${all_architectures[@]}}")

# toolchain_value ARCHITECTURE NAME: a value that the toolchain file sets.
toolchain_value() { sed -n "s/^set($2 \(.*\))$/\1/p" "cmake/toolchains/$1.cmake"; }

# The command that runs the target's programs: qemu-user with the target's
# loader and libraries; nothing on amd64, and on i386 the target's own
# loader, since amd64 runs 32-bit x86 programs itself.
runner_for() {
    [ "$1" = amd64 ] && return
    local triplet multiarch root=$source_dir/build-arch-$1/terminfo-root
    triplet=$(toolchain_value "$1" CALCOLA_TRIPLET)
    multiarch=$(toolchain_value "$1" CALCOLA_MULTIARCH)
    local libraries=$root/lib/${multiarch:-$triplet}:$root/usr/lib/${multiarch:-$triplet}
    if [ "$1" = i386 ]; then
        printf '%s\n' /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path "/usr/i686-linux-gnu/lib:$libraries"
    else
        printf '%s\n' "$(toolchain_value "$1" CALCOLA_QEMU)" -L "/usr/$triplet" -E LD_LIBRARY_PATH="$libraries"
    fi
}

# terminfo_root ARCHITECTURE: the target's terminfo library and headers
# (Debian's libncurses-dev and the libraries under it, of that
# architecture) unpacked under build-arch-ARCH/terminfo-root, fetched by an
# apt of the tree's own, with lists of that architecture alone: the system's
# dpkg is not given a foreign architecture. Fails where Debian has no such
# package (riscv64 is not a release architecture of bookworm).
terminfo_packages=(libncurses-dev libncurses6 libncursesw6 libtinfo6)
terminfo_root() {
    local root=$source_dir/build-arch-$1/terminfo-root
    [ -f "$root/.complete" ] && return 0
    local state=$source_dir/build-arch-$1/apt
    rm -rf "$root" "$state"
    mkdir -p "$state/lists/partial" "$state/archives/partial" "$root"
    touch "$state/status"
    local apt=(apt-get -q -o APT::Architecture="$1" -o APT::Architectures="$1" -o Dir::State="$state"
        -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status" -o Dir::Cache="$state"
        -o Dir::Cache::archives="$state/archives" -o Debug::NoLocking=1)
    { "${apt[@]}" update && (cd "$state/archives" && "${apt[@]}" download "${terminfo_packages[@]/%/:$1}"); } \
        > "build-arch-$1/terminfo-root.log" 2>&1 || return 1
    local deb link
    for deb in "$state"/archives/*.deb; do dpkg-deb -x "$deb" "$root"; done
    # Links to absolute paths (libtinfo.so to /lib/TRIPLET/...) made to
    # point inside the root.
    find "$root" -type l -lname '/*' | while read -r link; do ln -sfn "$root$(readlink "$link")" "$link"; done
    touch "$root/.complete"
}

# googletest ARCHITECTURE: GoogleTest for the target, installed under the
# architecture's tree; prints the directory of its CMake package.
googletest() {
    local tree=build-arch-$1/googletest installed
    installed=$source_dir/$tree/installed
    if [ ! -f "$installed/.complete" ]; then
        { cmake -S /usr/src/googletest -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
            -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/$1.cmake" -DCMAKE_INSTALL_PREFIX="$installed" &&
            cmake --build "$tree/build" -j "$jobs" && cmake --install "$tree/build" && touch "$installed/.complete"
        } > "build-arch-$1/googletest.log" 2>&1 || return 1
    fi
    dirname "$(find "$installed" -name GTestConfig.cmake | head -n 1)"
}

# build ARCHITECTURE TREE TERMINFO: the program and the unit tests, no
# warning allowed (the compiler's are errors, CMake's and the linker's are
# read from the log).
build() {
    local tree=build-arch-$1/$2 log=build-arch-$1/$2.log
    local flags=(-DCMAKE_BUILD_TYPE=Release -DCALCOLA_TERMINFO="$3" -DCALCOLA_TEST_PACKAGE=OFF -DCMAKE_CXX_FLAGS=-Werror)
    if [ "$1" != amd64 ]; then
        local gtest_dir
        gtest_dir=$(googletest "$1") || { echo "GoogleTest did not build: build-arch-$1/googletest.log" > "$log"; return 1; }
        flags+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/$1.cmake" -DGTest_DIR="$gtest_dir")
        [ "$3" = OFF ] || flags+=(-DCALCOLA_TARGET_ROOT="$source_dir/build-arch-$1/terminfo-root")
    fi
    { [ -f "$tree/build.ninja" ] || cmake -S . -B "$tree" -G Ninja "${flags[@]}"; } > "$log" 2>&1 &&
        cmake --build "$tree" -j "$jobs" --target calcola unit_tests >> "$log" 2>&1 &&
        ! grep -i -q 'warning' "$log"
}

# unit_suite ARCHITECTURE TREE: the unit tests in JOBS shards side by side,
# since under qemu-user a lone process would leave the other cores idle
# (the spigot's reference runs take most of the suite's time there).
unit_suite() {
    local -a runner pids
    mapfile -t runner < <(runner_for "$1")
    local log=build-arch-$1/unit_suite.log shard failed=0
    for ((shard = 0; shard < jobs; ++shard)); do
        GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
            "${runner[@]}" "build-arch-$1/$2/tests/unit_tests" --gtest_brief=1 < /dev/null > "$log.$shard" 2>&1 &
        pids+=($!)
    done
    for shard in "${!pids[@]}"; do wait "${pids[$shard]}" || failed=1; done
    cat "$log".* > "$log"
    rm -f "$log".*
    return $failed
}

# stream_table ARCHITECTURE TREE: the dialogues on redirected streams.
mask_time() { LC_ALL=C sed 's/TEMPO DI CALCOLO: [^ ]* sec\./TEMPO DI CALCOLO: <T> sec./'; }
stream_table() {
    local -a runner
    mapfile -t runner < <(runner_for "$1")
    local program=build-arch-$1/$2/calcola out=build-arch-$1/streams failed=0 input name
    mkdir -p "$out"
    for input in tests/e2e/streams/*.in; do
        name=$(basename "$input" .in)
        "${runner[@]}" "$program" < "$input" | mask_time > "$out/$name.out"
        cmp -s "$out/$name.out" "tests/e2e/streams/$name.out" || { echo "differs: $name" >> "$out/failures"; failed=1; }
    done
    printf '49999\r\r' | "${runner[@]}" "$program" | mask_time > "$out/request_49999.out"
    if [ -s "$amd64_49999" ]; then  # (empty while the amd64 row makes it)
        cmp -s "$out/request_49999.out" "$amd64_49999" ||
            { echo "differs from amd64: request_49999" >> "$out/failures"; failed=1; }
    fi
    local decimals
    decimals=$(tr -d '\r' < "$out/request_49999.out" | sed -n '/^  e = 2\. /,/^$/p' | sed 's/^  e = 2\. //' | tr -d ' \n')
    [ "$decimals" = "$(< tests/e2e/e_decimals.txt)" ] || { echo "decimals: request_49999" >> "$out/failures"; failed=1; }
    return $failed
}

# One row: each cell ok, passed or identical, or FAILED with the log to
# read; "-" where there was nothing to run.
row() {
    local architecture=$1 tree=plain terminfo_cell="no libncurses-dev:$1 in Debian" build_cell=ok unit_cell=- stream_cell=-
    rm -rf "build-arch-$architecture/streams"
    mkdir -p "build-arch-$architecture"
    build "$architecture" plain OFF || build_cell="FAILED (build-arch-$architecture/plain.log)"
    if [ "${TERMINFO:-yes}" = no ]; then
        terminfo_cell="not asked for"
    elif [ "$architecture" = amd64 ] || terminfo_root "$architecture"; then
        tree=terminfo
        terminfo_cell=ok
        build "$architecture" terminfo ON || terminfo_cell="FAILED (build-arch-$architecture/terminfo.log)"
        [ "$terminfo_cell" = ok ] || tree=plain
    fi
    if [ -x "build-arch-$architecture/$tree/tests/unit_tests" ] && [ -x "build-arch-$architecture/$tree/calcola" ]; then
        unit_cell=passed
        unit_suite "$architecture" "$tree" || unit_cell="FAILED (build-arch-$architecture/unit_suite.log)"
        stream_cell=identical
        stream_table "$architecture" "$tree" || stream_cell="FAILED (build-arch-$architecture/streams/failures)"
    fi
    printf '| %s | %s | %s | %s | %s |\n' "$architecture" "$build_cell" "$terminfo_cell" "$unit_cell" "$stream_cell"
}

# amd64's bytes for the request 49999, the reference of every row: those of
# REFERENCE_PROGRAM when it names an amd64 build of the program (make test's
# own), otherwise of the amd64 row's build, which then comes first.
amd64_49999=$(mktemp)
if [ -n "${REFERENCE_PROGRAM:-}" ]; then
    printf '49999\r\r' | "$REFERENCE_PROGRAM" | mask_time > "$amd64_49999"
elif [ "${architectures[0]}" != amd64 ]; then
    mapfile -t architectures < <(printf '%s\n' amd64 "${architectures[@]}" | awk '!seen[$0]++')
fi
table=$(mktemp)
trap 'rm -f "$table" "$amd64_49999"' EXIT
for architecture in "${architectures[@]}"; do
    [ -f "cmake/toolchains/$architecture.cmake" ] || [ "$architecture" = amd64 ] ||
        { echo "no toolchain file cmake/toolchains/$architecture.cmake" >&2; exit 2; }
    echo "=== $architecture" >&2
    row "$architecture" | tee -a "$table" >&2
    if [ "$architecture" = amd64 ] && [ -z "${REFERENCE_PROGRAM:-}" ]; then
        cp build-arch-amd64/streams/request_49999.out "$amd64_49999" 2> /dev/null
    fi
done
echo
echo "| architecture | build without terminfo | build with terminfo | unit suite | stream table |"
echo "|---|---|---|---|---|"
cat "$table"
! grep -q FAILED "$table"
