#!/usr/bin/env bash
# make install and make uninstall through the Makefile, into scratch roots:
# exactly the program (stripped), its manual pages, the README, NEWS and the
# licence go in, under PREFIX or CMAKE_INSTALL_PREFIX and DESTDIR; the
# installed program runs, hardened as Debian builds it; make uninstall takes
# exactly those files away again, and the directories that make install
# created.
#
# The build tree is the directory of the program given.
set -u
source "$(dirname "$0")/script_setup.bash"
[ -f "$(dirname "$program")/CMakeCache.txt" ] || { echo "SKIP: $program is not in a build tree"; exit 77; }
use_build_tree
files_under() { (cd "$1" && find . -type f | sort); }
front_door() {
    make -s -C "$source_dir" BUILD_DIR="$build" INSTALL_RECORD="$work/record" INSTALL_PREREQUISITES=no "$@" \
        > "$work/make.log" 2>&1
}
directories_under() { (cd "$1" && find . -type d | sort); }

# --- PREFIX and DESTDIR ------------------------------------------------------
root=$work/root
mkdir -p "$root/usr/bin" && touch "$root/usr/bin/other"  # not ours: stays
directories_under "$root" > "$work/directories.before"
check "make install PREFIX=/usr DESTDIR=...: succeeds" front_door install PREFIX=/usr DESTDIR="$root"
printf '%s\n' ./usr/bin/calcola ./usr/bin/other ./usr/share/doc/calcola/LICENSE ./usr/share/doc/calcola/NEWS \
    ./usr/share/doc/calcola/README.md ./usr/share/man/it/man1/calcola.1 ./usr/share/man/man1/calcola.1 \
    > "$work/expected"
check "exactly the program, the manual pages and the docs" cmp -s <(files_under "$root") "$work/expected"
check "the program is executable" test -x "$root/usr/bin/calcola"
check "the program is stripped" eval '! readelf -S "$root/usr/bin/calcola" | grep -q "\.symtab"'
# The sanitizers' builds go without FORTIFY.
if command -v hardening-check > /dev/null && ! grep -q '^CALCOLA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
    hardening-check --nocfprotection "$root/usr/bin/calcola" > "$work/hardening" 2>&1
    check "hardening-check: PIE, stack protector, FORTIFY, RELRO, BIND_NOW" [ $? -eq 0 ]
    head -n 6 "$work/hardening"
fi
check "the licence is the source's" cmp -s "$root/usr/share/doc/calcola/LICENSE" "$source_dir/LICENSE"

printf '100\r' | "$root/usr/bin/calcola" > "$work/out"
check "the installed program answers a redirected request: status 0" [ $? -eq 0 ]
check "the installed program writes the dialogue of 100" cmp -s <(mask_time "$work/out") "$expected_100"

if command -v man > /dev/null; then
    for page in man1/calcola.1:NAME it/man1/calcola.1:NOME; do
        MANWIDTH=80 man -l "$root/usr/share/man/${page%:*}" > "$work/page" 2> "$work/page.err"
        check "man -l shows the installed ${page%:*}" grep -q "^${page#*:}" "$work/page"
        check "man -l shows it without a warning" [ ! -s "$work/page.err" ]
    done
fi

# --- CMAKE_INSTALL_PREFIX, a second place -----------------------------------
other=$work/other
check "make install CMAKE_INSTALL_PREFIX=/opt/calcola: succeeds" \
    front_door install CMAKE_INSTALL_PREFIX=/opt/calcola DESTDIR="$other"
check "the program under that prefix" test -x "$other/opt/calcola/bin/calcola"
check "the manual page under that prefix" test -f "$other/opt/calcola/share/man/man1/calcola.1"

# --- A DESTDIR that the install makes, and a directory above it too ----------
fresh=$work/fresh
check "make install DESTDIR=... where neither it nor its parent is: succeeds" \
    front_door install PREFIX=/usr DESTDIR="$fresh/root"

# --- make uninstall -----------------------------------------------------------
touch "$other/opt/calcola/share/doc/calcola/notes"  # not ours: it and its directory stay
check "make uninstall: succeeds" front_door uninstall
check "uninstall leaves only what was there before" cmp -s <(files_under "$root") <(echo ./usr/bin/other)
check "uninstall removes the directories that install created, and only those" \
    cmp -s <(directories_under "$root") "$work/directories.before"
check "uninstall covers every install since the last one" \
    cmp -s <(files_under "$other") <(echo ./opt/calcola/share/doc/calcola/notes)
check "uninstall keeps the directories that still hold something" cmp -s <(directories_under "$other") \
    <(printf '%s\n' . ./opt ./opt/calcola ./opt/calcola/share ./opt/calcola/share/doc ./opt/calcola/share/doc/calcola)
check "uninstall removes the DESTDIR it made, and the directory above it" test ! -e "$fresh"
check "uninstall forgets what it removed" test ! -e "$work/record"
front_door uninstall
check "uninstall with nothing installed fails" [ $? -ne 0 ]
check "and says so in one line" [ "$(grep -c 'make uninstall:' "$work/make.log")" -eq 1 ]

finish
