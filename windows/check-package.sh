#!/usr/bin/env bash
# Checks the Windows package as the user who unpacks it finds it: its name and README.txt carry
# the version, and every file README.txt names or has ZelCli load is in it.
# Usage: windows/check-package.sh ZIP VERSION
set -euo pipefail
zip=$1
version=$2

fail() {
    echo "$zip: $1" >&2
    exit 1
}

case $(basename "$zip") in
*"-$version-"*) ;;
*) fail "the name does not carry the version $version" ;;
esac
entries=$(unzip -Z1 "$zip")
readme=$(unzip -p "$zip" ZelCli/README.txt | tr -d '\r')
grep -q "^Version $version\." <<<"$readme" || fail "README.txt does not give the version $version"

# Programs, libraries and texts by name, and what the examples load.
used=$( (grep -o '[A-Za-z0-9_.-]*\.\(exe\|dll\|txt\)' <<<"$readme" || true
         grep -o '/l [^ ]*' <<<"$readme" | cut -c4- || true
         grep -o 'zel [a-z-]* [^ ]*\.zel' <<<"$readme" | cut -d' ' -f3 || true) | sort -u)
for file in $used; do
    grep -qx "ZelCli/$file" <<<"$entries" ||
        fail "README.txt uses $file, which is not in the package"
done
