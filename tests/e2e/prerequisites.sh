#!/usr/bin/env bash
# tools/install_prerequisites.sh, which every make target calls first, on
# tables of its own: silent when the rows' packages are installed, blind to
# the rows of other targets, and, for a user who is neither root nor can use
# sudo without a password, one line that names the single command to type,
# for exactly the missing packages, with the package lists fetched first
# when there are none. Nothing is installed here.
#
# The cases of a missing package run as the user nobody, so they need root
# to start them.
set -u
source "$(dirname "$0")/script_setup.bash"
command -v dpkg-query > /dev/null || { echo "SKIP: no dpkg here"; exit 77; }
# A copy that the user nobody can read wherever the source tree is.
chmod 755 "$work"
step=$work/install_prerequisites.sh
cp "$(dirname "$0")/../../tools/install_prerequisites.sh" "$step"

table() { printf '%s\n' '# target package what for' "$@" > "$work/table"; }
run_step() { PREREQUISITES_TABLE=$work/table "$@" < /dev/null > "$work/out" 2> "$work/err"; }

table "build bash the shell" "build coreutils the tools" "other calcola-no-such-package not asked for"
run_step "$step" build
check "installed packages: status 0" [ $? -eq 0 ]
check "installed packages: nothing said" eval '[ ! -s "$work/out" ] && [ ! -s "$work/err" ]'

# awk is no package of its own on Debian: mawk (or gawk) provides it.
table "build bash the shell" "build awk provided by an installed package"
run_step "$step" build
check "a provided package: status 0" [ $? -eq 0 ]
check "a provided package: nothing said" eval '[ ! -s "$work/out" ] && [ ! -s "$work/err" ]'

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP the cases of a missing package: they run as nobody, which needs root"
    finish
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/ PATH="$PATH")

# A PATH without sudo, for the case of a machine that has none.
no_sudo=$work/bin
mkdir "$no_sudo"
for tool in bash env dpkg-query awk sort comm apt-config id dirname; do ln -s "$(command -v "$tool")" "$no_sudo/"; done

empty_lists=$work/lists
mkdir -p "$empty_lists/partial"
echo "Dir::State::lists \"$empty_lists/\";" > "$work/apt.conf"
lists_dir=$(apt-config shell d Dir::State::lists/d | sed "s/^d='\(.*\)'$/\1/")

table "build bash the shell" "build calcola-no-such-package a missing one" "test calcola-also-missing another"
packages="calcola-also-missing calcola-no-such-package"  # sorted
# A case: PATH SUDO_OR_SU APT_CONFIG UPDATE_FIRST; without sudo on the
# machine, su for each.
cases=("$no_sudo su - no" "$no_sudo su $work/apt.conf yes")
if command -v sudo > /dev/null; then cases+=("$PATH sudo - no" "$PATH sudo $work/apt.conf yes"); fi
for case in "${cases[@]}"; do
    read -r path with apt_config update_first <<<"$case"
    if [ "$update_first" = no ] && ! compgen -G "${lists_dir%/}/*Packages*" > /dev/null; then
        echo "SKIP $case: this machine has no package lists"
        continue
    fi
    expected="apt-get install -y $packages"
    [ "$update_first" = no ] || expected="apt-get update && $expected"
    case $with in
        sudo) expected="sudo sh -c '$expected'" ;;
        su) expected="su -c '$expected'" ;;
    esac
    environment=(PATH="$path")
    [ "$apt_config" = - ] || environment+=(APT_CONFIG="$apt_config")
    label="with $with, lists fetched first: $update_first"
    run_step "${as_nobody[@]}" "${environment[@]}" "$step" test build test
    check "$label: status 1" [ $? -eq 1 ]
    check "$label: one line, nothing on standard output" \
        eval '[ "$(wc -l < "$work/err")" -eq 1 ] && [ ! -s "$work/out" ]'
    check "$label: it names the make target" grep -q '^make test needs Debian packages' "$work/err"
    said=$(cat "$work/err")
    check "$label: the line ends with the command: $expected" [ "${said##*; type: }" = "$expected" ]
done

finish
