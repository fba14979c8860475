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

# require_built PROGRAM...: each program must have been built.
require_built() {
    local program
    for program in "$@"; do
        [ -x "$program" ] || die "$program not found; build first (make build)"
    done
}

# measure OUTPUT COMMAND...: runs the command, its standard output into OUTPUT, and prints
# "exitCode wallSeconds cpuSeconds peakMB" (bench/Measure.cpp, built with the program). CPU
# time (user and system) shows the cost when other work on the machine stretches the wall time.
measure() {
    "$build_dir/bench/Measure" "$@"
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
