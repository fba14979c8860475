#!/usr/bin/env bash
# Measures ZelCli against the floor, a bare expat parse of the same file with namespace
# processing on (bench/ExpatFloor.cpp), and against xmllint (libxml2), on generated ZEL files of
# 10 MB and 100 MB: wall time, CPU time and peak memory of
#   ZelCli /l big.zel /s out.zel   (the save replaces a regular file and flushes it to disk)
#   ZelCli /l big.zel
#   zel check big.zel              (zel's load and its checks, against ZelCli's load alone)
#   zel info big.zel
#   zel draw big.zel               (the SVG of the plan and profiles; its size is printed too)
#   ExpatFloor big.zel
#   xmllint --format big.zel       (the peer of a load and save)
#   xmllint --noout big.zel        (the peer of a load)
#   dd if=big.zel of=copy.zel conv=fdatasync
#                                  (the disk's part of a save: the same bytes written and flushed)
# The commands take turns, run after run, each on every file in turn, so that a change in the
# machine's speed touches them all alike; each figure is the median of the runs, each ratio the
# median of the runs' own ratios. Ratios, not seconds, are what compare across machines. The
# growth from the first size to the last shows whether cost stays linear: per megabyte as
# measured, and net of what a run on a document of a few kilobytes takes (starting the process,
# its libraries), which weighs more in a small file than in a large one.
#
# Usage: bench/run.sh [BUILD_DIR]   (a release build; `make bench` passes build)
# BENCH_SIZES="10 100" chooses the sizes in MB, BENCH_RUNS=11 the runs of each command,
# BENCH_ZELCLI another build of the program to measure, and BENCH_BEFORE an older build to measure
# beside it in the same runs, turn by turn, for a comparison of before and after a change.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=${1:-build}
read -r -a sizes <<<"${BENCH_SIZES:-10 100}"
# Eleven: where one processor runs slower than the other for a while, each run's ratios depend on
# where its threads landed, and the median of more runs moves less with that.
runs=${BENCH_RUNS:-11}
zelcli=${BENCH_ZELCLI:-$build_dir/ZelCli}
before=${BENCH_BEFORE:-}
zel=$build_dir/zel
generator=$build_dir/bench/ZelBenchGen
floor=$build_dir/bench/ExpatFloor
require_built "$zelcli" "$zel" "$generator" "$floor" "$build_dir/bench/Measure"
[ -z "$before" ] || require_built "$before"
require xmllint libxml2-utils
[ "${#sizes[@]}" -ge 1 ] || die "BENCH_SIZES is empty"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "BENCH_RUNS is not a number: $runs"

work=$build_dir/bench
mkdir -p "$work"

keys=(floor load check info draw save noout format copy)
declare -A name=(
    [floor]="ExpatFloor big.zel (the floor)"
    [load]="ZelCli /l big.zel"
    [check]="zel check big.zel"
    [info]="zel info big.zel"
    [draw]="zel draw big.zel -o big.svg"
    [save]="ZelCli /l big.zel /s out.zel"
    [noout]="xmllint --noout big.zel"
    [format]="xmllint --format big.zel"
    [copy]="dd big.zel to copy.zel, flushed"
    [before_load]="ZelCli /l big.zel, before"
    [before_save]="ZelCli /l big.zel /s out.zel, before"
)
[ -z "$before" ] || keys+=(before_load before_save)

# The command of a key for the current files.
run_key() {
    local key=$1 log=$work/run.log
    case $key in
    floor) measure "$log" "$floor" "$big" ;;
    load) measure "$log" "$zelcli" /l "$big" ;;
    check) measure "$log" "$zel" check "$big" ;;
    info) measure "$log" "$zel" info "$big" ;;
    draw) measure "$log" "$zel" draw -o "${big%.zel}.svg" "$big" ;;
    save)
        rm -f "$out"
        measure "$log" "$zelcli" /l "$big" /s "$out"
        ;;
    noout) measure /dev/null xmllint --noout "$big" ;;
    format) measure /dev/null xmllint --format "$big" ;;
    before_load) measure "$log" "$before" /l "$big" ;;
    before_save)
        rm -f "$out_before"
        measure "$log" "$before" /l "$big" /s "$out_before"
        ;;
    copy)
        rm -f "$copy"
        measure /dev/null dd if="$big" of="$copy" bs=1M conv=fdatasync status=none
        ;;
    esac
}

declare -A wall cpu peak walls cpus peaks bytes
row() {
    printf '  %-40s %9s %9s %9s %10s\n' "$@"
}

# run_ratio A_VALUES B_VALUES [BASE_VALUES [SCALE]]: the median, run by run, of
# (A - BASE) / (B - BASE) / SCALE. The commands of a run follow one another closely, so a machine
# that slows down for a while slows both sides of a ratio alike.
run_ratio() {
    awk -v a="$1" -v b="$2" -v base="${3:-}" -v scale="${4:-1}" 'BEGIN {
        n = split(a, x, " "); split(b, y, " "); split(base, z, " ")
        for (i = 1; i <= n; ++i) {
            d = y[i] - z[i]
            if (d <= 0) { printf "n/a"; exit }
            r[i] = (x[i] - z[i]) / d / scale
        }
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && r[j - 1] > r[j]; --j) {
            t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
        printf "%.2f", n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2 }'
}

# run_sum A_VALUES B_VALUES: the sums, run by run.
run_sum() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        n = split(a, x, " "); split(b, y, " ")
        for (i = 1; i <= n; ++i) printf "%s%.6f", (i > 1 ? " " : ""), x[i] + y[i] }'
}

# cpu_list: the processors this script may run on, one per line.
cpu_list() {
    local range
    for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
        seq "${range%-*}" "${range#*-}"
    done
}

# processor_speeds WHEN FILE: the floor's wall time on FILE pinned to each processor in turn (the
# median of 3), and how far apart they are. The processors of a virtual machine can differ in
# speed for a while (another guest busy on the same core); the ratios then depend on which
# processor each program's busiest thread was given, run by run, and this says so.
processor_speeds() {
    local when=$1 file=$2 cpu r line='' times=()
    command -v taskset >/dev/null || return 0
    for cpu in $(cpu_list); do
        local pinned=()
        for r in 1 2 3; do
            pinned+=("$(taskset -c "$cpu" "$build_dir/bench/Measure" /dev/null "$floor" "$file" |
                cut -d' ' -f2)")
        done
        times+=("$(median "${pinned[@]}")")
        line+="${line:+,} cpu$cpu ${times[-1]} s"
    done
    [ "${#times[@]}" -ge 2 ] || return 0
    printf 'processors %s, the floor on %s pinned to each:%s\n' "$when" "$(basename "$file")" "$line"
    printf '%s\n' "${times[@]}" | awk 'NR == 1 || $1 < min { min = $1 } $1 > max { max = $1 }
        END { if (min > 0 && max / min > 1.10) printf "  they differ by %.2f times: %s\n",
            max / min, "the ratios of a run depend on where its threads ran" }'
}

# The files: each size, and with two sizes or more one of a few kilobytes, for what every run
# costs whatever the size.
labels=("${sizes[@]}")
[ "${#sizes[@]}" -ge 2 ] && labels+=(base)
for label in "${labels[@]}"; do
    big=$work/big-$label.zel
    if [ "$label" = base ]; then "$generator" 0.01 "$big"; else "$generator" "$label" "$big"; fi
    bytes[$label]=$(stat -c %s "$big")
done

processor_speeds "before the runs" "$work/big-${sizes[0]}.zel"

# Run after run, each command on every file in turn, so that the ratios between commands and
# between sizes both compare runs made close together.
for ((r = 1; r <= runs; ++r)); do
    for key in "${keys[@]}"; do
        for label in "${labels[@]}"; do
            big=$work/big-$label.zel
            out=$work/out-$label.zel
            out_before=$work/out-before-$label.zel
            copy=$work/copy-$label.zel
            read -r code w c p <<<"$(run_key "$key")"
            # The generated road is made up: zel check finds errors in it (exit status 1).
            [ "$code" = 0 ] || { [ "$key" = check ] && [ "$code" = 1 ]; } ||
                die "${name[$key]} failed on $big: $(cat "$work/run.log")"
            walls[$key.$label]+=" $w"
            cpus[$key.$label]+=" $c"
            peaks[$key.$label]+=" $p"
        done
    done
done
load_average=$(cut -d' ' -f1-3 /proc/loadavg)
rm -f "$work"/copy-*.zel
processor_speeds "after the runs" "$work/big-${sizes[0]}.zel"
for label in "${labels[@]}"; do
    for key in "${keys[@]}"; do
        # shellcheck disable=SC2086
        wall[$key.$label]=$(median ${walls[$key.$label]})
        # shellcheck disable=SC2086
        cpu[$key.$label]=$(median ${cpus[$key.$label]})
        # shellcheck disable=SC2086
        peak[$key.$label]=$(median ${peaks[$key.$label]})
    done
done

# pair_ratio VALUES A/B LABEL: the ratio of two commands' values (walls or cpus) on one file.
pair_ratio() {
    local -n values=$1
    run_ratio "${values[${2%/*}.$3]}" "${values[${2#*/}.$3]}"
}

# pair_row LABEL A/B SIZE TARGET [peak]: the wall and cpu ratios of two commands on one file, and
# with "peak" the ratio of their peaks.
pair_row() {
    local peak_ratio=
    [ "${5:-}" = peak ] && peak_ratio=$(ratio "${peak[${2%/*}.$3]}" "${peak[${2#*/}.$3]}")
    row "$1" "$(pair_ratio walls "$2" "$3")" "$(pair_ratio cpus "$2" "$3")" "$peak_ratio" "$4"
}

for size in "${sizes[@]}"; do
    big=$work/big-$size.zel
    out=$work/out-$size.zel
    megabytes=$(awk -v b="${bytes[$size]}" 'BEGIN { printf "%.3f", b / 1048576 }')
    same="differs from the input"
    cmp -s "$big" "$out" && same="identical to the input"
    echo
    printf 'ZEL file of %s MB: %s bytes; the saved file is %s (sha256 %s)\n' "$size" \
        "${bytes[$size]}" "$same" "$(sha256sum "$out" | cut -c1-16)"
    printf 'medians of %s runs; load average %s\n' "$runs" "$load_average"
    row "" "wall s" "cpu s" "peak MB" "peak/size"
    for key in "${keys[@]}"; do
        row "${name[$key]}" "${wall[$key.$size]}" "${cpu[$key.$size]}" "${peak[$key.$size]}" \
            "$(ratio "${peak[$key.$size]}" "$megabytes")"
    done
    printf '  the SVG of zel draw: %s bytes (the goal: under 5 MB for the 100 MB file)\n' \
        "$(stat -c %s "${big%.zel}.svg")"
    row "ratios (median of the runs' own)" "wall" "cpu" "peak" "target"
    pair_row "  load / floor" load/floor "$size" "<= 1.30"
    pair_row "  load and save / floor" save/floor "$size" "<= 1.60"
    pair_row "  zel check / ZelCli /l" check/load "$size" "<= 1.15" peak
    pair_row "  zel info / ZelCli /l" info/load "$size" "<= 1.15" peak
    pair_row "  load / xmllint --noout" load/noout "$size" "" peak
    pair_row "  load and save / xmllint --format" save/format "$size" "" peak
    row "  peak of load and save / file size" "" "" \
        "$(ratio "${peak[save.$size]}" "$megabytes")" "<= 1.50"
    if [ -n "$before" ]; then
        same_before="differs from"
        cmp -s "$out" "$work/out-before-$size.zel" && same_before="is identical to"
        printf '  the file saved now %s the one saved before\n' "$same_before"
        pair_row "  before: load / floor" before_load/floor "$size" ""
        pair_row "  before: load and save / floor" before_save/floor "$size" ""
        row "  before: peak of load and save / file size" "" "" \
            "$(ratio "${peak[before_save.$size]}" "$megabytes")" ""
        pair_row "  load / load before" load/before_load "$size" "" peak
        pair_row "  load and save / load and save before" save/before_save "$size" "" peak
    fi
done

if [ "${#sizes[@]}" -ge 2 ]; then
    small=${sizes[0]}
    large=${sizes[-1]}
    growth=$(ratio "${bytes[$large]}" "${bytes[$small]}")

    # per_mb VALUES KEY [base]: the cost per megabyte at the large size against the small one,
    # run by run, as measured or net of the run on a few kilobytes.
    per_mb() {
        local -n values=$1
        local base=
        [ -n "${3:-}" ] && base=${values[$2.base]}
        run_ratio "${values[$2.$large]}" "${values[$2.$small]}" "$base" "$growth"
    }
    # The floor and the copy together, run by run: what the machine alone makes of the growth
    # of a load and save, its disk weighing more in the small file's than in the large one's.
    for label in "${labels[@]}"; do
        walls[floors.$label]=$(run_sum "${walls[floor.$label]}" "${walls[copy.$label]}")
        cpus[floors.$label]=$(run_sum "${cpus[floor.$label]}" "${cpus[copy.$label]}")
    done
    echo
    printf 'Per megabyte at %s MB against %s MB (1.00 is linear; target within 0.85 to 1.15)\n' \
        "$large" "$small"
    row "" "wall" "cpu" "peak" ""
    for key in "${keys[@]}"; do
        row "${name[$key]}" "$(per_mb walls "$key")" "$(per_mb cpus "$key")" \
            "$(per_mb peaks "$key")" ""
    done
    row "the floor and the copy together" "$(per_mb walls floors)" "$(per_mb cpus floors)" "" ""
    printf 'The same, net of a run on %s bytes (%s MB peak for ZelCli /l)\n' \
        "${bytes[base]}" "${peak[load.base]}"
    for key in "${keys[@]}"; do
        row "${name[$key]}" "$(per_mb walls "$key" net)" "$(per_mb cpus "$key" net)" \
            "$(per_mb peaks "$key" net)" ""
    done
    row "the floor and the copy together" "$(per_mb walls floors net)" \
        "$(per_mb cpus floors net)" "" ""
fi
