#!/usr/bin/env bash
# Measures ZelCli against xmllint (libxml2) on generated ZEL files: wall time and peak memory
# of a load and save against a reformat, and of a load alone against a parse, at 10 MB and
# 100 MB so that the growth shows whether cost stays linear.
#
# Usage: bench/run.sh [BUILD_DIR]   (a release build; `make bench` passes build)
# BENCH_SIZES="10 100" chooses other sizes in MB; the growth compares the first and the last.
set -euo pipefail

build_dir=${1:-build}
read -r -a sizes <<<"${BENCH_SIZES:-10 100}"

die() {
    echo "bench: $*" >&2
    exit 1
}

zelcli=$build_dir/ZelCli
generator=$build_dir/bench/ZelBenchGen
timer=/usr/bin/time
[ -x "$zelcli" ] || die "$zelcli not found; build first (make build)"
[ -x "$generator" ] || die "$generator not found; build first (make build)"
command -v xmllint >/dev/null || die "xmllint not found (Debian package libxml2-utils)"
[ -x "$timer" ] || die "$timer not found (Debian package time)"
[ "${#sizes[@]}" -ge 1 ] || die "BENCH_SIZES is empty"

work=$build_dir/bench
mkdir -p "$work"
stats=$(mktemp)
trap 'rm -f "$stats"' EXIT

# Runs a command under /usr/bin/time -v, its standard output into the file named first, and
# prints "wallSeconds cpuSeconds peakMB". CPU time (user and system) shows the cost when other
# work on the machine stretches the wall time.
measure() {
    local output=$1
    shift
    if ! "$timer" -v -o "$stats" "$@" >"$output"; then
        cat "$stats" >&2
        die "failed: $*"
    fi
    awk -F': ' '
        /Elapsed \(wall clock\)/ {
            n = split($2, part, ":"); seconds = 0
            for (i = 1; i <= n; ++i) seconds = seconds * 60 + part[i]
        }
        /User time \(seconds\)|System time \(seconds\)/ { cpu += $2 }
        /Maximum resident set size/ { peak = $2 / 1024 }
        END { printf "%.2f %.2f %.1f\n", seconds, cpu, peak }' "$stats"
}

# Runs measure and keeps its figures under the given key for the current size.
record() {
    local key=$1 figures
    shift
    figures=$(measure "$@")
    read -r "result[${key}_t_$size]" "result[${key}_c_$size]" "result[${key}_m_$size]" \
        <<<"$figures"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'
}

row() {
    printf '  %-34s %9s %9s %9s\n' "$@"
}

declare -A result
for size in "${sizes[@]}"; do
    big=$work/big-$size.zel
    out=$work/out-$size.zel
    log=$work/zelcli-$size.log
    "$generator" "$size" "$big"
    bytes=$(stat -c %s "$big")
    result[bytes_$size]=$bytes

    record save "$log" "$zelcli" /l "$big" /s "$out"
    [ "$(grep -c '^Success\.$' "$log")" = 2 ] || die "ZelCli did not load and save $big: $(cat "$log")"
    record format /dev/null xmllint --format "$big"
    record load "$log" "$zelcli" /l "$big"
    grep -q '^Success\.$' "$log" || die "ZelCli did not load $big: $(cat "$log")"
    record noout /dev/null xmllint --noout "$big"

    same="differs from the input"
    cmp -s "$big" "$out" && same="identical to the input"

    echo
    printf 'ZEL file of %s MB: %s bytes; the saved file is %s\n' "$size" "$bytes" "$same"
    row "" "wall s" "cpu s" "peak MB"
    for pair in "save:ZelCli /l big.zel /s out.zel" "format:xmllint --format big.zel" \
        "ratio:save:format" "load:ZelCli /l big.zel" "noout:xmllint --noout big.zel" \
        "ratio:load:noout"; do
        IFS=: read -r key a b <<<"$pair"
        if [ "$key" = ratio ]; then
            row "  ratio ZelCli/xmllint" \
                "$(ratio "${result[${a}_t_$size]}" "${result[${b}_t_$size]}")" \
                "$(ratio "${result[${a}_c_$size]}" "${result[${b}_c_$size]}")" \
                "$(ratio "${result[${a}_m_$size]}" "${result[${b}_m_$size]}")"
        else
            row "$a" "${result[${key}_t_$size]}" "${result[${key}_c_$size]}" \
                "${result[${key}_m_$size]}"
        fi
    done
done

if [ "${#sizes[@]}" -ge 2 ]; then
    small=${sizes[0]}
    large=${sizes[-1]}
    echo
    printf 'Growth from %s MB to %s MB (file size x%s; linear cost grows by about as much)\n' \
        "$small" "$large" "$(ratio "${result[bytes_$large]}" "${result[bytes_$small]}")"
    row "" "wall s" "cpu s" "peak MB"
    for pair in "save:ZelCli /l /s" "format:xmllint --format" "load:ZelCli /l" \
        "noout:xmllint --noout"; do
        IFS=: read -r key name <<<"$pair"
        row "$name" \
            "x$(ratio "${result[${key}_t_$large]}" "${result[${key}_t_$small]}")" \
            "x$(ratio "${result[${key}_c_$large]}" "${result[${key}_c_$small]}")" \
            "x$(ratio "${result[${key}_m_$large]}" "${result[${key}_m_$small]}")"
    done
fi
