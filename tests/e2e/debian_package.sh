#!/usr/bin/env bash
# The Debian package that make package builds, made here with the build
# tree's CPack configuration into a scratch directory: its name, its control
# fields (dependencies read off the binary), exactly its files, and the
# program installed from it (dpkg -x into a scratch root) answering a
# redirected request.
#
# The build tree is the directory of the program given.
set -u
source "$(dirname "$0")/script_setup.bash"
use_build_tree

architecture=$(dpkg --print-architecture)
deb=$work/calcola_${version}_${architecture}.deb

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL cpack"
    exit 1
fi
check "the package is calcola_<version>_<arch>.deb" test -f "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
check "Package: calcola" [ "$(field Package)" = calcola ]
check "Version: the project version" [ "$(field Version)" = "$version" ]
check "Architecture: the machine's" [ "$(field Architecture)" = "$architecture" ]
check "Depends: the C library, read off the binary" grep -q -E '(^|, )libc6 \(>= [0-9.]+\)' <<<"$(field Depends)"

dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort > "$work/files"
printf '%s\n' ./usr/bin/calcola ./usr/share/doc/calcola/README.md ./usr/share/doc/calcola/changelog.gz \
    ./usr/share/doc/calcola/copyright ./usr/share/man/man1/calcola.1.gz > "$work/expected"
check "exactly the program, the manual page and the docs" cmp -s "$work/files" "$work/expected"

root=$work/root
dpkg -x "$deb" "$root"
check "the copyright file is the licence" cmp -s "$root/usr/share/doc/calcola/copyright" "$source_dir/LICENSE"
check "the manual page is compressed and renders" \
    eval 'zcat "$root/usr/share/man/man1/calcola.1.gz" | groff -man -ww -z 2>&1 | (! grep -q .)'
printf '100\r' | "$root/usr/bin/calcola" > "$work/out"
check "the packaged program answers a redirected request: status 0" [ $? -eq 0 ]
check "the packaged program writes the dialogue of 100" cmp -s <(mask_time "$work/out") "$expected_100"
packaged_version=$("$root/usr/bin/calcola" --version | head -n 1)
check "the packaged program tells its version" [ "$packaged_version" = "calcola $version" ]

finish
