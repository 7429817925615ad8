#!/usr/bin/env bash
# buildd_chroot.sh [DIRECTORY [ARCHITECTURE]]
#
# The package built as Debian's build machines build it, in a chroot made
# afresh by mmdebstrap (variant buildd: the essential packages, apt and
# build-essential) that gets nothing but `apt-get build-dep ./`:
#   without ARCHITECTURE, dpkg-buildpackage -us -uc -b with every test,
#   then the autopkgtest on the package, on a testbed of the same kind that
#   gets nothing but the test's declared Depends (autopkgtest's chroot
#   runner);
#   with ARCHITECTURE (armhf, i386, s390x...), the cross build
#   dpkg-buildpackage -a ARCHITECTURE -Pcross,nocheck -us -uc -b, the
#   foreign architecture added to the chroot's dpkg, and
#   crossbuild-essential-ARCH with the target's C and C++ libraries
#   installed, as Debian's cross builders install them.
# DIRECTORY (build-buildd unless given) receives the chroot's tarball, the
# .deb files and the build's log. The chroot is bookworm from MIRROR
# (Debian's, http://deb.debian.org/debian, unless set). JOBS sets the
# build's parallel jobs. Needs root, mmdebstrap and autopkgtest.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-build-buildd}" && cd "${1:-build-buildd}" && pwd)
architecture=${2:-}
mirror=${MIRROR:-http://deb.debian.org/debian}
suite=bookworm
jobs=${JOBS:-$(nproc)}

# The source as make package copies it: git's files, the new ones included.
tree=$out/source/calcola
rm -rf "$out/source" "$out"/calcola_* "$out"/calcola-dbgsym_*
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar -c --no-recursion --null -T -) | tar -x -C "$tree"

# The steps inside the chroot, as root, from the source's directory.
if [ -n "$architecture" ]; then
    cat > "$out/source/build.sh" << EOF
dpkg --add-architecture $architecture
apt-get update
apt-get install -y crossbuild-essential-$architecture libc6-dev:$architecture libstdc++6:$architecture
apt-get build-dep -y -a $architecture -Pcross,nocheck ./
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -a $architecture -Pcross,nocheck -us -uc -b
EOF
else
    cat > "$out/source/build.sh" << EOF
apt-get build-dep -y ./
DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b
EOF
fi

# The build inside mmdebstrap's own chroot, with /proc, /sys and /dev
# mounted; the results copied out, the chroot then dropped.
echo "=== the build in a buildd chroot: ${architecture:-native}"
mmdebstrap --variant=buildd --mode=root \
    --customize-hook='mkdir "$1/build"' --customize-hook="copy-in $out/source /build" \
    --customize-hook="chroot \"\$1\" sh -e -x -c 'cd /build/source/calcola && . ../build.sh' > $out/build.log 2>&1" \
    --customize-hook="sync-out /build/source $out/built" \
    "$suite" /dev/null "deb $mirror $suite main" < /dev/null ||
    { tail -n 60 "$out/build.log"; exit 1; }
mv "$out"/built/*.deb "$out"/built/*.changes "$out"/built/*.buildinfo "$out/"
rm -rf "$out/built"
ls "$out"/*.deb
[ -z "$architecture" ] || exit 0

# The autopkgtest on a fresh testbed of the same kind, which gets only what
# debian/tests/control declares: autopkgtest's chroot runner on the root
# unpacked anew, with /proc, /sys and /dev mounted in a mount namespace of
# its own, which takes them away when it ends.
echo "=== the autopkgtest on a buildd testbed"
[ -f "$out/testbed.tar" ] || mmdebstrap --variant=buildd --mode=root "$suite" "$out/testbed.tar" \
    "deb $mirror $suite main" < /dev/null
testbed=$out/testbed
rm -rf "$testbed"
mkdir -p "$testbed/dev"
tar -x -C "$testbed" -f "$out/testbed.tar" --exclude=./dev
unshare --mount --propagation private sh -e -c '
    mount -t proc proc "$1/proc"
    mount -t sysfs sysfs "$1/sys"
    mount --rbind /dev "$1/dev"
    shift
    autopkgtest "$@"' sh "$testbed" --no-built-binaries --setup-commands='apt-get update' \
    "$out"/calcola_*_"$(dpkg --print-architecture)".deb "$tree" -- chroot "$testbed"
rm -rf "$testbed"
