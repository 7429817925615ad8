#!/usr/bin/env bash
# The manual pages, calcola(1) and its Italian twin, as the build fills them
# in or as they are installed: each renders without a single warning (groff,
# and mandoc's stricter check where it is installed), names the version that
# the program tells and the date of SOURCE_DATE_EPOCH or else of
# debian/changelog's newest entry, has the sections a reader looks for, and
# fits an 80-column terminal (a configure with SOURCE_DATE_EPOCH set dates
# the pages with it); the English page names the files and the
# environment that the program reads; the twins name the same options,
# signals, error addresses, variables and files.
#
# The pages are found beside the program in a build tree (calcola.1,
# it/calcola.1), else under share/man beside its bin directory.
set -u
source "$(dirname "$0")/script_setup.bash"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
program_dir=$(cd "$(dirname "$program")" && pwd)
no_output() { [ ! -s "$1" ] || { cat "$1"; false; }; }

# page LANGUAGE_DIRECTORY: the page's source, uncompressed into $work.
page() {
    local candidate
    for candidate in "$program_dir/${1}calcola.1" "$program_dir/../share/man/${1}man1/calcola.1" \
        "$program_dir/../share/man/${1}man1/calcola.1.gz"; do
        [ -f "$candidate" ] || continue
        mkdir -p "$work/$1"
        zcat -f "$candidate" > "$work/${1}calcola.1"
        echo "$work/${1}calcola.1"
        return
    done
    echo "no manual page ${1}calcola.1 near $program" >&2
    exit 1
}
english=$(page "")
italian=$(page it/)
render() { groff -man -Tutf8 -P-cbou "$1" 2> /dev/null; }
render "$english" > "$work/english.txt"
render "$italian" > "$work/italian.txt"

version=$("$program" --version | head -n 1)
changelog_date=$(date -u +%F -d "$(sed -n 's/^ -- .*>  //p' "$source_dir/debian/changelog" | head -n 1)")
expected_date=$changelog_date
[ -z "${SOURCE_DATE_EPOCH:-}" ] || expected_date=$(date -u +%F -d "@$SOURCE_DATE_EPOCH")

for language in english italian; do
    source_file=${!language}
    groff -man -ww -z "$source_file" > "$work/groff" 2>&1
    check "$language: groff -man -ww: no warning" no_output "$work/groff"
    if command -v mandoc > /dev/null; then
        mandoc -Tlint -W warning "$source_file" > "$work/mandoc" 2>&1
        check "$language: mandoc -Tlint: no warning" no_output "$work/mandoc"
    fi
    check "$language: the page names the version of the program" \
        grep -q "^\.TH CALCOLA 1 [^ ]* \"$version\"" "$source_file"
    check "$language: the page's date is $expected_date" grep -q "^\.TH CALCOLA 1 $expected_date " "$source_file"
    check "$language: no rendered line beyond 80 columns" [ "$(LC_ALL=C.UTF-8 wc -L < "$work/$language.txt")" -le 80 ]
done

# SOURCE_DATE_EPOCH, where set, dates the pages: the source configured in a
# scratch tree with one.
if [ -f "$program_dir/CMakeCache.txt" ]; then
    SOURCE_DATE_EPOCH=86400 cmake -S "$source_dir" -B "$work/configured" -G Ninja -DBUILD_TESTING=OFF \
        > "$work/configure.log" 2>&1
    for configured in "$work/configured/calcola.1" "$work/configured/it/calcola.1"; do
        check "SOURCE_DATE_EPOCH=86400 dates ${configured#"$work/configured/"} 1970-01-02" \
            grep -q '^\.TH CALCOLA 1 1970-01-02 ' "$configured"
    done
fi

sections() { grep -E '^[A-Z][A-Z ]+$' "$1"; }
printf '%s\n' NAME SYNOPSIS DESCRIPTION OPTIONS "THE DIALOGUE" KEYS "REDIRECTED STREAMS" "SCREEN AND TERMINAL" \
    SIGNALS DIAGNOSTICS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES BUGS "SEE ALSO" > "$work/english.sections"
printf '%s\n' NOME SINTASSI DESCRIZIONE OPZIONI "IL DIALOGO" TASTI "FLUSSI REDIRETTI" "SCHERMO E TERMINALE" \
    SEGNALI DIAGNOSTICA "STATO DI USCITA" AMBIENTE FILE ESEMPI BUG "VEDERE ANCHE" > "$work/italian.sections"
for language in english italian; do
    check "$language: the sections, in order" cmp -s <(sections "$work/$language.txt") "$work/$language.sections"
done

# section TEXT NAME: the rendered lines of one section.
section() { awk -v name="$2" '/^[A-Z][A-Z ]+$/ { inside = ($0 == name) } inside' "$1"; }
name_line=$(section "$work/english.txt" NAME | tail -n +2 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
if [ -f "$source_dir/debian/control" ]; then
    synopsis=$(sed -n 's/^Description: //p' "$source_dir/debian/control")
    check "NAME: the program and what it does, the package's synopsis" [ "$name_line" = "calcola - $synopsis" ]
fi
for variable in TERM TERMINFO ESCDELAY LANG LC_ALL LC_CTYPE TZ; do
    check "ENVIRONMENT names $variable" grep -q -w -- "$variable" <(section "$work/english.txt" ENVIRONMENT)
done
for file in terminfo /etc/localtime /sys/devices/system/cpu/online /proc/stat /proc/loadavg; do
    check "FILES names $file" grep -q -F -- "$file" <(section "$work/english.txt" FILES)
done
# The project has no address of its own but its source repository.
check "BUGS says where to report: the source repository's issues" \
    grep -q -z -E 'issue of the calcola source[[:space:]]+repository' <(section "$work/english.txt" BUGS)

# What the twins must agree on, whatever the language around it.
facts() {
    grep -o -E -- '(^| )--?[a-zA-Z][a-zA-Z-]*|SIG[A-Z]+|0001:[0-9A-F]{4}|/[a-z][a-z0-9/._-]*[a-z]|[A-Z][A-Z_]{1,}[A-Z]' "$1" |
        sed 's/^ //' | sort -u
}
facts "$work/english.txt" > "$work/english.facts"
facts "$work/italian.txt" > "$work/italian.facts"
# Words in capitals that are the language's own: the section names and the
# program's title row shown in the text.
comm -3 "$work/english.facts" "$work/italian.facts" | tr -d '\t' |
    grep -v -x -E -f <(cat "$work/english.sections" "$work/italian.sections" | tr ' ' '\n' | sort -u) > "$work/differ"
check "the twins name the same options, signals, addresses, variables and files" no_output "$work/differ"

finish
