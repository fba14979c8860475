#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what was installed, from a folder of its own:
# the sample loads and saves to its expected form, and the manual page formats.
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
"$work/prefix/bin/ZelCli" /l "$work/prefix/share/doc/ZelCli/examples/sample-road.zel" /s out.zel
cmp out.zel "$source/examples/sample-road.expected.zel"
page=$(MANWIDTH=80 man -l "$work/prefix/share/man/man1/ZelCli.1" 2>&1)
grep -q '^EXIT STATUS' <<<"$page" || { echo "the manual page did not format: $page" >&2; exit 1; }
echo "installed ZelCli runs the sample and its manual page formats"
