#!/usr/bin/env bash
# The Debian package that make package builds, made here into a scratch
# directory (its own tests left out: they are this suite): lintian --pedantic
# -I finds nothing to report, and the package holds exactly the program, its
# manual pages and the docs, with the dependencies read off the binary (the
# C++ run time shared, nothing embedded) and the terminfo library's, which
# the program loads on demand, named by the package itself, the
# program hardened as Debian builds it, the licence as a DEP-5 copyright file;
# the program installed from it (dpkg -x into a scratch root) answers a
# redirected request. The package's build dependencies name what make build
# and make test install.
#
# The build tree is the directory of the program given.
set -u
source "$(dirname "$0")/script_setup.bash"
[ -f "$(dirname "$program")/CMakeCache.txt" ] || { echo "SKIP: $program is not in a build tree"; exit 77; }
use_build_tree

version=$(sed -n 's/^project(calcola VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
architecture=$(dpkg --print-architecture)
deb=$work/calcola_${version}_${architecture}.deb

if ! DEB_BUILD_OPTIONS=nocheck make -s -C "$source_dir" package PACKAGE_DIR="$work" INSTALL_PREREQUISITES=no \
    > "$work/package.log" 2>&1; then
    cat "$work/package.log"
    echo "FAIL make package"
    exit 1
fi
check "make package: the package is calcola_<version>_<arch>.deb" test -f "$deb"
lintian_says=$(sed -n '/^lintian --pedantic -I/,$p' "$work/package.log" | grep -E '^[EWIPX]: ')
check "lintian --pedantic -I: nothing to report" [ -z "$lintian_says" ]
[ -z "$lintian_says" ] || echo "$lintian_says"

field() { dpkg-deb --field "$deb" "$1"; }
check "Package: calcola" [ "$(field Package)" = calcola ]
check "Version: the project version" [ "$(field Version)" = "$version" ]
check "debian/changelog's newest entry is the project version" \
    [ "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)" = "$version" ]
check "NEWS begins with the project version" grep -q "^calcola $version " <(head -n 1 "$source_dir/NEWS")
check "Architecture: the machine's" [ "$(field Architecture)" = "$architecture" ]
depends=$(field Depends)
for library in libc6 libstdc++6; do
    check "Depends: $library, read off the binary" grep -q -E "(^|, )${library//+/\\+} \(>= [0-9.]+\)" <<<"$depends"
done
# Loaded on demand, at a terminal: no dynamic section names it, so the
# package names it itself, with the version that its symbols ask for.
check "Depends: libtinfo6, the library loaded on demand" grep -q -E "(^|, )libtinfo6 \(>= 6\)" <<<"$depends"

dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort > "$work/files"
printf '%s\n' ./usr/bin/calcola ./usr/share/doc/calcola/NEWS.gz ./usr/share/doc/calcola/README.md.gz \
    ./usr/share/doc/calcola/changelog.gz ./usr/share/doc/calcola/copyright \
    ./usr/share/man/it/man1/calcola.1.gz ./usr/share/man/man1/calcola.1.gz > "$work/expected"
check "exactly the program, the manual pages and the docs" cmp -s "$work/files" "$work/expected"

root=$work/root
dpkg -x "$deb" "$root"
calcola=$root/usr/bin/calcola
needed=$(readelf -d "$calcola" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
# The terminfo library is loaded by its soname when a terminal asks for its
# entry: the program holds the name and none of the library (whose search
# of the database, TERMINFO_DIRS, would come with its code).
check "the terminfo library is loaded on demand, not at every start" test -z "$(grep libtinfo <<<"$needed")"
check "the terminfo library is loaded by its soname" grep -a -q -E 'libtinfo\.so\.[0-9]+' "$calcola"
check "the terminfo library is not embedded" test -z "$(grep -a -o TERMINFO_DIRS "$calcola")"
check "the C++ run time is loaded, not embedded" grep -q -x 'libstdc++\.so\.[0-9]*' <<<"$needed"
if command -v hardening-check > /dev/null; then
    # Control-flow protection needs every object linked in to carry it, the
    # C library's start files included: not asked for here.
    hardening-check --nocfprotection "$calcola" > "$work/hardening" 2>&1
    check "hardening-check: PIE, stack protector, FORTIFY, RELRO, BIND_NOW" [ $? -eq 0 ]
    head -n 6 "$work/hardening"
fi

copyright=$root/usr/share/doc/calcola/copyright
check "copyright: DEP-5" grep -q -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
check "copyright: the Expat licence for every file" \
    grep -q -z -P 'Files: \*\nCopyright: [^\n]+\nLicense: Expat\n' "$copyright"
licence_text() { sed -n '/^ *Permission is hereby granted/,$p' "$1" | sed 's/^ //; s/^\.$//'; }
check "copyright: the licence's own text" cmp -s <(licence_text "$copyright") <(licence_text "$source_dir/LICENSE")
for page in man/man1/calcola.1.gz man/it/man1/calcola.1.gz; do
    check "$page is compressed and renders" \
        eval 'zcat "$root/usr/share/$page" | groff -man -ww -z -K utf-8 2>&1 | (! grep -q .)'
done

printf '100\r' | "$calcola" > "$work/out"
check "the packaged program answers a redirected request: status 0" [ $? -eq 0 ]
check "the packaged program writes the dialogue of 100" cmp -s <(mask_time "$work/out") "$expected_100"
check "the packaged program tells its version" [ "$("$calcola" --version | head -n 1)" = "calcola $version" ]

# Every package that make build and make test install is a build dependency
# (those of build-essential apart), so that the package's tests have them.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source_dir/debian/control" | grep -o '^ [a-z0-9.+-]*' | tr -d ' ')
for package in $(awk '!/^#/ && ($1 == "build" || $1 == "test") { print $2 }' "$source_dir/tools/prerequisites.txt"); do
    case $package in make | g++) continue ;; esac
    check "Build-Depends: $package" grep -q -x -F "$package" <<<"$build_depends"
done
# The tools of the end-to-end scripts are the autopkgtest's dependencies too,
# so that it passes on a testbed that has nothing else (GoogleTest serves
# the unit tests only).
test_depends=$(sed -n '/^Depends:/,/^[A-Z]/p' "$source_dir/debian/tests/control" | grep -o '^ [a-z0-9.+-]*' | tr -d ' ')
for package in $(awk '!/^#/ && $1 == "test" && $2 != "libgtest-dev" { print $2 }' "$source_dir/tools/prerequisites.txt"); do
    check "the autopkgtest's Depends: $package" grep -q -x -F "$package" <<<"$test_depends"
done

finish
