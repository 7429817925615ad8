#!/usr/bin/env bash
# recorded_install.sh install BUILD_DIR RECORD [PREFIX]
# recorded_install.sh uninstall RECORD
#
# install: cmake --install --strip of BUILD_DIR under PREFIX (or the prefix
# the build was configured with) and $DESTDIR, adding to RECORD each file it
# put in place ("file PATH") and each directory that did not exist before
# ("directory PATH"), DESTDIR and those above it included. CMake's own
# install_manifest.txt leaves DESTDIR out and is written again by every
# install.
# uninstall: removes the files of RECORD, then its directories where nothing
# else has been put in them since, then RECORD.
set -euo pipefail

install() {
    local build=$1 record=$2 prefix=${3:-}
    local prefix_option=() destdir=
    [ -z "$prefix" ] || prefix_option=(--prefix "$prefix")
    [ -z "${DESTDIR:-}" ] || destdir=$(realpath -m "$DESTDIR")

    # The directories the install needs: those of a trial install into a
    # scratch root, which does not create them.
    local trial
    trial=$(mktemp -d)
    DESTDIR=$trial cmake --install "$build" "${prefix_option[@]}" > /dev/null
    local created=()
    while IFS= read -r directory; do
        [ -d "$destdir$directory" ] || created+=("directory $destdir$directory")
    done < <(cd "$trial" && find . -mindepth 1 -type d | sed 's|^\.||')
    rm -rf "$trial"
    # DESTDIR itself, and the directories above it, where the install makes them.
    local above=$destdir
    while [ -n "$above" ] && [ ! -d "$above" ]; do
        created+=("directory $above")
        above=$(dirname "$above")
    done

    DESTDIR=$destdir cmake --install "$build" --strip "${prefix_option[@]}"
    {
        [ ${#created[@]} -eq 0 ] || printf '%s\n' "${created[@]}"
        awk -v root="$destdir" '{ print "file " root $0 }' "$build/install_manifest.txt"  # its last line has no line feed
        [ ! -f "$record" ] || cat "$record"
    } | sort -u > "$record.new"
    mv "$record.new" "$record"
}

uninstall() {
    local record=$1
    if [ ! -f "$record" ]; then
        echo "make uninstall: no record of an install in $record" >&2
        exit 1
    fi
    sed -n 's|^file ||p' "$record" | xargs -r -d '\n' rm -fv
    # Deepest first, so that a directory emptied of its subdirectories goes too.
    sed -n 's|^directory ||p' "$record" | sort -r | while IFS= read -r directory; do
        [ ! -d "$directory" ] || rmdir -v --ignore-fail-on-non-empty "$directory"
    done
    rm -f "$record"
}

"$@"
