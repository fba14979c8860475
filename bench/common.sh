# Shared by the benchmark scripts: failing with a message, checking for tools, and measuring
# one run of a command. Sourced, not run.

die() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

# require COMMAND PACKAGE: the command must be there.
require() {
    command -v "$1" >/dev/null || die "$1 not found (Debian package $2)"
}

timer=/usr/bin/time
[ -x "$timer" ] || die "$timer not found (Debian package time)"
measure_stats=$(mktemp)
trap 'rm -f "$measure_stats"' EXIT

# measure OUTPUT COMMAND...: runs the command under /usr/bin/time -v, its standard output into
# OUTPUT, and prints "exitCode wallSeconds cpuSeconds peakMB". CPU time (user and system) shows
# the cost when other work on the machine stretches the wall time.
measure() {
    local output=$1 code=0
    shift
    "$timer" -v -o "$measure_stats" "$@" >"$output" || code=$?
    awk -F': ' -v code="$code" '
        /Elapsed \(wall clock\)/ {
            n = split($2, part, ":"); seconds = 0
            for (i = 1; i <= n; ++i) seconds = seconds * 60 + part[i]
        }
        /User time \(seconds\)|System time \(seconds\)/ { cpu += $2 }
        /Maximum resident set size/ { peak = $2 / 1024 }
        END { printf "%d %.3f %.3f %.1f\n", code, seconds, cpu, peak }' "$measure_stats"
}

# ratio A B: A divided by B with two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'
}

# median NUMBERS...: the middle one (the mean of the middle two for an even count).
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
