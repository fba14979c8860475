#!/usr/bin/env bash
# Big generated documents load and save back to the same bytes: one of a few megabytes, whose
# memory is made ready ahead in small blocks, and one past the size that takes large blocks.
#
# Usage: tests/generated-round-trip.sh ZELCLI ZELBENCHGEN
set -euo pipefail

zelcli=$1
generator=$2
work=$(mktemp -d /tmp/zelcli-generated-XXXXXX)
trap 'rm -rf "$work"' EXIT

for megabytes in 5 34; do
    "$generator" "$megabytes" "$work/in.zel" >/dev/null
    "$zelcli" /l "$work/in.zel" /s "$work/out.zel" >/dev/null
    cmp "$work/in.zel" "$work/out.zel"
    echo "$megabytes MB: saved as loaded"
done
