#!/usr/bin/env bash
# The bypass sample is exactly what its generator writes, so that its numbers can be trusted
# and remade.
#
# Usage: tests/bypass-sample.sh ZELBYPASSGEN SAMPLE
set -euo pipefail

work=$(mktemp -d /tmp/zel-bypass-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$1" "$work/bypass.zel"
cmp "$work/bypass.zel" "$2"
echo "the sample is what the generator writes"
