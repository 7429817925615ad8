# The set-up the end-to-end scripts share. Source it from a script whose first
# argument is the program: it sets $program, a scratch directory $work that
# goes when the script ends, the $passes and $failures counts and check.

program=${1:?usage: $(basename "$0") path/to/calcola}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0

check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# For the scripts that work on the build tree, the directory of the program:
# $build, the source tree $source_dir, and $expected_100, what a redirected
# request of 100 writes.
use_build_tree() {
    build=$(cd "$(dirname "$program")" && pwd)
    source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    expected_100=$source_dir/tests/e2e/streams/request_100.out
}
