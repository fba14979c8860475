#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what was installed, from a folder of its own:
# the sample loads and saves to its expected form, the installed stand-in host takes it and gives
# it back, zel finds the bypass sample sound, the licence is there, and every manual page formats
# without a warning, with the version and its date in its title line and its SEE ALSO pages
# installed beside it.
#
# Usage: tests/install-check.sh BUILD-DIR SOURCE-DIR VERSION DATE
set -euo pipefail

build=$1
source=$2
version=$3
date=$4
work=$(mktemp -d /tmp/zelcli-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$1" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
bin=$work/prefix/bin
sample=$work/prefix/share/doc/ZelCli/examples/sample-road.zel
"$bin/ZelCli" /l "$sample" /s out.zel
cmp out.zel "$source/examples/sample-road.expected.zel"

# The stand-in host, with settings and state of this run's own.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TMPDIR=$work
"$bin/quarvel-standin" register | grep -qx "Registered $work/prefix/lib[^/]*/libquarvel-standin.so for this user."
"$bin/quarvel-standin" open >/dev/null
"$bin/ZelCli" /l "$sample" /wv >/dev/null
"$bin/ZelCli" /rv /s back.zel >/dev/null
cmp back.zel out.zel

cmp "$work/prefix/share/doc/ZelCli/LICENSE" "$source/LICENSE"

bypass=$work/prefix/share/doc/ZelCli/examples/nordheim-bypass.zel
[ "$("$bin/zel" check --strict "$bypass")" = "0 errors, 0 warnings" ] ||
    fail "the installed zel does not find the bypass sample sound"

pages=$work/prefix/share/man/man1
for name in ZelCli zel quarvel-standin; do
    [ -f "$pages/$name.1" ] || fail "the manual page $name(1) is not installed"
done
for file in "$pages"/*; do
    name=$(basename "$file" .1)
    warnings=$(groff -ww -man -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$name(1) has warnings: $warnings"
    page=$(MANWIDTH=80 MANPATH="$work/prefix/share/man" man "$name" 2>&1)
    grep -q '^EXIT STATUS' <<<"$page" || fail "$name(1) did not format: $page"
    title=${name^^}
    grep -qE "^ZelCli $version +$date +$title\(1\)\$" <<<"$page" ||
        fail "$name(1) does not end in version $version and date $date: $(tail -1 <<<"$page")"
    see_also=$(awk '/^[^ ]/ { in_section = ($0 == "SEE ALSO"); next } in_section' <<<"$page" |
               grep -o '[A-Za-z-]*(1)' || true)
    [ -n "$see_also" ] || fail "$name(1) names no other page under SEE ALSO"
    for see in $see_also; do
        [ -f "$pages/${see%(1)}.1" ] || fail "$name(1) names $see, which is not installed"
    done
done
echo "installed ZelCli runs the sample with and without the stand-in host, zel checks the" \
    "bypass; the licence is there; the manual pages format"
