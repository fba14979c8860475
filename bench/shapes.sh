#!/usr/bin/env bash
# Loads crafted documents whose shape, not their size, drives the cost, and prints what each
# load took. Two questions:
#   time:   does one very long token (attribute value, comment, CDATA section, processing
#           instruction, start tag, character reference) load in time linear in its length?
#           Each shape is loaded at two sizes; the growth of the CPU time should be about the
#           growth of the size.
#   memory: does any shape (many distinct names, deep nesting, many attributes, mixed content)
#           make the peak exceed 8 times the file's size plus 50 MB? Shapes beyond the parser's
#           limits are refused; what counts is the peak on the way.
#
# Usage: bench/shapes.sh [BUILD_DIR]   (a release build; `make bench-shapes` passes build)
# SHAPE_SIZES="50 200" chooses the two sizes in MiB of the long-token shapes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=${1:-build}
read -r -a sizes <<<"${SHAPE_SIZES:-50 200}"
zelcli=$build_dir/ZelCli
require_built "$zelcli" "$build_dir/bench/Measure"
require python3 python3
[ "${#sizes[@]}" = 2 ] || die "SHAPE_SIZES needs two sizes"

work=$build_dir/shapes
mkdir -p "$work"

# Writes one shape: generate SHAPE MIB FILE.
generate() {
    python3 - "$@" <<'EOF'
import sys

shape, mib, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = mib << 20
piece = 1 << 20

def repeat(out, unit, total):
    block = unit * max(1, piece // len(unit))
    written = 0
    while written + len(block) <= total:
        out.write(block)
        written += len(block)
    out.write(unit * ((total - written) // len(unit)))

def short_name(i):
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    name = ""
    while True:
        name += letters[i % 52]
        i //= 52
        if i == 0:
            return name

with open(path, "wb") as out:
    w = out.write
    if shape == "attribute value":
        w(b'<objects a="'); repeat(out, b"x", size); w(b'"/>')
    elif shape == "comment":
        w(b"<objects><!--"); repeat(out, b"x", size); w(b"--></objects>")
    elif shape == "CDATA section":
        w(b"<objects><![CDATA["); repeat(out, b"x", size); w(b"]]></objects>")
    elif shape == "processing instruction":
        w(b"<objects><?pi "); repeat(out, b"x", size); w(b"?></objects>")
    elif shape == "start tag":
        w(b"<objects"); repeat(out, b" ", size); w(b"/>")
    elif shape == "character reference":
        w(b"<objects>&#"); repeat(out, b"0", size); w(b"65;</objects>")
    elif shape == "element text":
        w(b"<objects>"); repeat(out, b"x", size); w(b"</objects>")
    elif shape == "distinct element names":
        w(b"<objects>")
        for i in range(500000):
            w(b"<n%d/>" % i)
        w(b"</objects>")
    elif shape == "names at the limit":
        w(b"<objects>")
        for i in range(49990):
            w(b"<n%d/>" % i)
        w(b"</objects>")
    elif shape == "mixed content":
        w(b"<objects>"); repeat(out, b"x<a/>", 100 << 20); w(b"</objects>")
    elif shape == "attributes on one element":
        w(b"<objects")
        for i in range(2000000):
            w(b' a%d="1"' % i)
        w(b"/>")
    elif shape == "attributes at the limit":
        w(b"<objects")
        for i in range(49990):
            w(b' %s=""' % short_name(i).encode())
        w(b"/>")
    elif shape == "deep nesting":
        w(b"<objects>"); repeat(out, b"<a>", 3 * 1000000); repeat(out, b"</a>", 4 * 1000000)
        w(b"</objects>")
    elif shape == "nesting at the limit":
        w(b"<objects>"); repeat(out, b"<a>", 3 * 249999); repeat(out, b"</a>", 4 * 249999)
        w(b"</objects>")
    elif shape == "all limits at once":
        w(b"<objects")
        for i in range(49990):
            w(b' %s=""' % short_name(i).encode())
        w(b">"); repeat(out, b"<a>", 3 * 249998); repeat(out, b"</a>", 4 * 249998)
        w(b"</objects>")
    elif shape == "namespace on every level":
        w(b"<objects>"); repeat(out, b'<p:a xmlns:p="urn:x">', 21 * 249998)
        repeat(out, b"</p:a>", 6 * 249998); w(b"</objects>")
    else:
        sys.exit("unknown shape: " + shape)
EOF
}

# Loads the file and prints "result wallSeconds cpuSeconds peakMB".
load() {
    local code w c p
    read -r code w c p <<<"$(measure /dev/null "$zelcli" /l "$1")"
    case $code in
    0) echo "loaded $w $c $p" ;;
    2) echo "refused $w $c $p" ;;
    *) echo "failed $w $c $p" ;;
    esac
}

echo "Long tokens: load time at ${sizes[0]} MiB and ${sizes[1]} MiB"
printf '  %-24s %8s %8s %8s %8s %9s %9s\n' "" "cpu s" "cpu s" "peak MB" "peak MB" "size x" "cpu x"
for shape in "attribute value" "comment" "CDATA section" "processing instruction" \
    "start tag" "character reference" "element text"; do
    declare -a cpu=() peak=()
    for size in "${sizes[@]}"; do
        file=$work/long.xml
        generate "$shape" "$size" "$file"
        read -r result _ c p <<<"$(load "$file")"
        [ "$result" = loaded ] || die "$shape of $size MiB: $result"
        cpu+=("$c")
        peak+=("$p")
        rm -f "$file"
    done
    printf '  %-24s %8s %8s %8s %8s %9s %9s\n' "$shape" "${cpu[0]}" "${cpu[1]}" "${peak[0]}" \
        "${peak[1]}" "x$(ratio "${sizes[1]}" "${sizes[0]}")" "x$(ratio "${cpu[1]}" "${cpu[0]}")"
done

echo
echo "Memory: peak against 8 x file size + 50 MB"
printf '  %-26s %9s %8s %7s %9s %9s %6s\n' "" "file MB" "result" "cpu s" "peak MB" "limit MB" ""
for shape in "distinct element names" "names at the limit" "mixed content" \
    "attributes on one element" "attributes at the limit" "deep nesting" \
    "nesting at the limit" "all limits at once" "namespace on every level"; do
    file=$work/shape.xml
    generate "$shape" 0 "$file"
    megabytes=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
    read -r result _ c p <<<"$(load "$file")"
    limit=$(awk -v m="$megabytes" 'BEGIN { printf "%.1f", 8 * m + 50 }')
    verdict=$(awk -v p="$p" -v l="$limit" 'BEGIN { print p <= l ? "ok" : "OVER" }')
    printf '  %-26s %9s %8s %7s %9s %9s %6s\n' "$shape" "$megabytes" "$result" "$c" "$p" \
        "$limit" "$verdict"
    rm -f "$file"
done
