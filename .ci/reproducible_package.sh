#!/usr/bin/env bash
# The Debian package built twice from this tree as make package builds it
# (its tests left out), each time in another directory, under another umask,
# time zone and locale, with one SOURCE_DATE_EPOCH (the one a package build
# takes from debian/changelog): every .deb must come out byte for byte the
# same.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # DIRECTORY UMASK TZ LOCALE
    mkdir -p "$1"
    if ! (umask "$2" && export TZ="$3" LANG="$4" LC_ALL="$4" DEB_BUILD_OPTIONS=nocheck &&
        make -s package PACKAGE_DIR="$1" INSTALL_PREREQUISITES=no > "$1/build.log" 2>&1); then
        cat "$1/build.log"
        exit 1
    fi
}
first=$work/first
second=$work/a/much/longer/path/for/the/second/build
build "$first" 022 UTC0 C.UTF-8
build "$second" 002 NZST-12:45 C

status=0
for deb in "$first"/*.deb; do
    name=$(basename "$deb")
    if cmp -s "$deb" "$second/$name"; then
        echo "ok   $name: byte for byte the same ($(sha256sum < "$deb" | cut -c1-16))"
    else
        echo "FAIL $name differs between the two builds"
        status=1
    fi
done
exit $status
