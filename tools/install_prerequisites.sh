#!/usr/bin/env bash
# install_prerequisites.sh MAKE_TARGET ROW_TARGET...
#
# Installs the Debian packages of prerequisites.txt's rows for ROW_TARGET...
# that are not installed yet: as root directly, otherwise through sudo (which
# may ask for a password at a terminal). The package lists are fetched first
# when there are none, and once more when an install from the lists there are
# fails. Where neither root nor sudo can be had, it stops with one line that
# names the command to type, for the make target MAKE_TARGET.
#
# Silent and quick when nothing is missing, since every make target calls it.
# On a system without dpkg there is nothing to check: the build then says
# itself what it lacks.
set -euo pipefail

make_target=${1:?usage: install_prerequisites.sh MAKE_TARGET ROW_TARGET...}
shift
table=${PREREQUISITES_TABLE:-$(dirname "$0")/prerequisites.txt}

command -v dpkg-query > /dev/null || exit 0

mapfile -t wanted < <(awk -v targets=" $* " \
    '!/^#/ && NF >= 2 && index(targets, " " $1 " ") { print $2 }' "$table" | sort -u)
[ ${#wanted[@]} -gt 0 ] || exit 0

# dpkg-query names the packages it knows with their state ("ii" is
# installed) and stays silent about the others.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2> /dev/null |
    awk '$2 == "ii" { print $1 }')
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${installed[@]}" | sort -u))
[ ${#missing[@]} -gt 0 ] || exit 0
# A package that an installed one provides is there too (npm inside a build
# of Node.js that brings its own, awk from mawk): installing the real one
# would conflict with it.
mapfile -t provided < <(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2> /dev/null |
    awk '$1 == "ii" { sub(/^ii +/, ""); n = split($0, names, /, */)
                      for (i = 1; i <= n; ++i) { split(names[i], name, " "); if (name[1] != "") print name[1] } }')
mapfile -t missing < <(comm -23 <(printf '%s\n' "${missing[@]}") <(printf '%s\n' "${provided[@]}" | sort -u))
[ ${#missing[@]} -gt 0 ] || exit 0

lists_dir=/var/lib/apt/lists
if command -v apt-config > /dev/null; then
    eval "$(apt-config shell lists_dir Dir::State::lists/d)"
fi
have_lists() { compgen -G "${lists_dir%/}/*Packages*" > /dev/null; }

install_command="apt-get install -y ${missing[*]}"
have_lists || install_command="apt-get update && $install_command"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo > /dev/null && { sudo -n true 2> /dev/null || [ -t 0 ]; }; then
        as_root=(sudo)
    else
        if command -v sudo > /dev/null; then
            echo "make $make_target needs Debian packages that are not installed; type: sudo sh -c '$install_command'" >&2
        else
            echo "make $make_target needs Debian packages that are not installed; type: su -c '$install_command'" >&2
        fi
        exit 1
    fi
fi

echo "make $make_target: installing ${missing[*]}" >&2
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300
         --no-install-recommends)
if ! have_lists; then
    "${apt_get[@]}" update
fi
# Lists that have grown old name package versions the mirror no longer has:
# fetched again once, then the install tried again.
"${apt_get[@]}" install "${missing[@]}" || { "${apt_get[@]}" update && "${apt_get[@]}" install "${missing[@]}"; }
