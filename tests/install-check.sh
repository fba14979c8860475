#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what was installed, from a folder of its own:
# the sample loads and saves to its expected form, the installed stand-in host takes it and gives
# it back, zel finds the bypass sample sound, and the manual pages format.
#
# Usage: tests/install-check.sh BUILD-DIR SOURCE-DIR
set -euo pipefail

build=$1
source=$2
work=$(mktemp -d /tmp/zelcli-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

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

bypass=$work/prefix/share/doc/ZelCli/examples/nordheim-bypass.zel
[ "$("$bin/zel" check --strict "$bypass")" = "0 errors, 0 warnings" ]

for name in ZelCli zel; do
    page=$(MANWIDTH=80 man -l "$work/prefix/share/man/man1/$name.1" 2>&1)
    grep -q '^EXIT STATUS' <<<"$page" || { echo "$name.1 did not format: $page" >&2; exit 1; }
done
echo "installed ZelCli runs the sample with and without the stand-in host, zel checks the" \
    "bypass; their manual pages format"
