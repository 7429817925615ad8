#!/usr/bin/env bash
# make install and make uninstall through the Makefile, into scratch roots:
# exactly the program, its manual page, the README and the licence go in,
# under PREFIX or CMAKE_INSTALL_PREFIX and DESTDIR; the installed program
# runs; make uninstall takes exactly those files away again.
#
# The build tree is the directory of the program given.
set -u
source "$(dirname "$0")/script_setup.bash"
use_build_tree
files_under() { (cd "$1" && find . -type f | sort); }
front_door() { make -s -C "$source_dir" BUILD_DIR="$build" INSTALL_RECORD="$work/record" "$@" > "$work/make.log" 2>&1; }

# --- PREFIX and DESTDIR ------------------------------------------------------
root=$work/root
mkdir -p "$root/usr/bin" && touch "$root/usr/bin/other"  # not ours: stays
check "make install PREFIX=/usr DESTDIR=...: succeeds" front_door install PREFIX=/usr DESTDIR="$root"
printf '%s\n' ./usr/bin/calcola ./usr/bin/other ./usr/share/doc/calcola/LICENSE ./usr/share/doc/calcola/README.md \
    ./usr/share/man/man1/calcola.1 > "$work/expected"
check "exactly the program, the manual page and the docs" cmp -s <(files_under "$root") "$work/expected"
check "the program is executable" test -x "$root/usr/bin/calcola"
check "the licence is the source's" cmp -s "$root/usr/share/doc/calcola/LICENSE" "$source_dir/LICENSE"

printf '100\r' | "$root/usr/bin/calcola" > "$work/out"
check "the installed program answers a redirected request: status 0" [ $? -eq 0 ]
check "the installed program writes the dialogue of 100" cmp -s <(mask_time "$work/out") "$expected_100"

if command -v man > /dev/null; then
    MANWIDTH=80 man -l "$root/usr/share/man/man1/calcola.1" > "$work/page" 2> "$work/page.err"
    check "man -l shows the installed page" grep -q '^NAME' "$work/page"
    check "man -l shows it without a warning" [ ! -s "$work/page.err" ]
fi

# --- CMAKE_INSTALL_PREFIX, a second place -----------------------------------
other=$work/other
check "make install CMAKE_INSTALL_PREFIX=/opt/calcola: succeeds" \
    front_door install CMAKE_INSTALL_PREFIX=/opt/calcola DESTDIR="$other"
check "the program under that prefix" test -x "$other/opt/calcola/bin/calcola"
check "the manual page under that prefix" test -f "$other/opt/calcola/share/man/man1/calcola.1"

# --- make uninstall -----------------------------------------------------------
touch "$other/opt/calcola/share/doc/calcola/notes"  # not ours: it and its directory stay
check "make uninstall: succeeds" front_door uninstall
check "uninstall leaves only what was there before" cmp -s <(files_under "$root") <(echo ./usr/bin/other)
check "uninstall removes the documentation directory it emptied" test ! -e "$root/usr/share/doc/calcola"
check "uninstall covers every install since the last one" \
    cmp -s <(files_under "$other") <(echo ./opt/calcola/share/doc/calcola/notes)
check "uninstall forgets what it removed" test ! -e "$work/record"
front_door uninstall
check "uninstall with nothing installed fails" [ $? -ne 0 ]
check "and says so in one line" [ "$(grep -c 'make uninstall:' "$work/make.log")" -eq 1 ]

finish
