#!/usr/bin/env bash
# build_package.sh DIRECTORY
#
# The Debian package as Debian builds it: this source tree copied to
# DIRECTORY/calcola (git's files where it is a git work tree, the new and
# changed ones included; otherwise every file but the build trees), then
# dpkg-buildpackage -us -uc -b there, which runs the tests unless
# DEB_BUILD_OPTIONS says nocheck, then lintian --pedantic -I on the result,
# which fails the build on any tag. DIRECTORY receives the .deb files, the
# .buildinfo and the .changes. JOBS sets the build's parallel jobs where
# DEB_BUILD_OPTIONS does not.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?usage: build_package.sh DIRECTORY}"
out=$(cd "$1" && pwd)
tree=$out/calcola
rm -rf "$tree" "$out"/calcola_* "$out"/calcola-dbgsym_*
mkdir "$tree"

if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2> /dev/null)" = "$source_dir" ]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
        tar -c --no-recursion --null -T -) | tar -x -C "$tree"
else
    tar -c -C "$source_dir" --exclude-vcs --exclude='./build*' --exclude=./obj-\* --exclude=./fuzz/out \
        --exclude=./debian/calcola --exclude=./debian/.debhelper --exclude=./debian/tmp . | tar -x -C "$tree"
fi

case " ${DEB_BUILD_OPTIONS:-} " in
    *" parallel="*) ;;
    *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${JOBS:-$(nproc)}" ;;
esac
(cd "$tree" && dpkg-buildpackage -us -uc -b)

changes=$(ls "$out"/calcola_*.changes)
echo "lintian --pedantic -I $changes"
lintian --pedantic -I --fail-on error,warning,info,pedantic "$changes"
ls "$out"/*.deb
