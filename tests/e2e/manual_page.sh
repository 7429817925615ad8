#!/usr/bin/env bash
# The manual page calcola(1), as the build fills it in: it renders without a
# single warning (groff, and mandoc's stricter check where it is installed),
# names the version the program tells, and has the sections a reader looks
# for.
#
# The build tree is the directory of the program given.
set -u
source "$(dirname "$0")/script_setup.bash"
use_build_tree
page=$build/calcola.1
no_output() { [ ! -s "$1" ] || { cat "$1"; false; }; }

groff -man -ww -z "$page" > "$work/groff" 2>&1
check "groff -man -ww: no warning" no_output "$work/groff"
if command -v mandoc > /dev/null; then
    mandoc -Tlint -W warning "$page" > "$work/mandoc" 2>&1
    check "mandoc -Tlint: no warning" no_output "$work/mandoc"
fi

version=$("$program" --version | head -n 1)
check "the page names the version of the program" grep -q "^\.TH CALCOLA 1 [^ ]* \"$version\"" "$page"

groff -man -Tutf8 -P-cbou "$page" 2> /dev/null > "$work/text"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "REDIRECTED STREAMS" "SCREEN AND TERMINAL" SIGNALS \
    DIAGNOSTICS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
    check "section $section" grep -q "^$section\$" "$work/text"
done
# The rendered text fits an 80-column terminal.
check "no rendered line beyond 80 columns" [ "$(LC_ALL=C.UTF-8 wc -L < "$work/text")" -le 80 ]

finish
