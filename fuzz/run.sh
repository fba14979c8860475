#!/usr/bin/env bash
# Builds fuzz/LoadFuzzer.cpp with libFuzzer and the address and undefined-behaviour sanitizers
# and runs it for a bounded time, on a corpus seeded from fuzz/seeds and the ZEL files under
# examples/ and tests/.
#
# Usage: fuzz/run.sh [SECONDS]   (default 60)
# FUZZ_BUILD_DIR chooses the build folder (default build-fuzz). The corpus grows there from run
# to run; an input that makes the target fail is kept in its artifacts/ folder.
set -euo pipefail

die() {
    echo "fuzz: $*" >&2
    exit 1
}

seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "not a number of seconds: $seconds"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
    for candidate in clang++-14 clang++; do
        if command -v "$candidate" >/dev/null; then
            cxx=$candidate
            break
        fi
    done
fi
[ -n "$cxx" ] || die "clang++ not found (Debian package clang-14)"
command -v make >/dev/null || die "make not found"
sanitizers=fuzzer,address,undefined

# libFuzzer and the sanitizer runtimes come in a package of their own.
probe() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        "$cxx" -x c++ - -fsanitize="$sanitizers" -o "$out/probe" 2>/dev/null
}
if ! probe; then
    version=$("$cxx" -dumpversion)
    package=libclang-rt-${version%%.*}-dev
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "Installing $package"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package"
        probe || die "$cxx still cannot link -fsanitize=$sanitizers"
    else
        die "$cxx cannot link -fsanitize=$sanitizers. Run: sudo apt-get install -y $package"
    fi
fi
rm -f "$out/probe"

# Every source of the program but its main, as the CMake build takes them.
cd "$root"
shopt -s nullglob
sources=()
for source in cli/*.cpp model/*.cpp xml/*.cpp format/*.cpp messages/*.cpp host/*.cpp platform/*.cpp; do
    [ "$source" = cli/main.cpp ] || sources+=("$source")
done
shopt -u nullglob

cat >"$out/Makefile" <<EOF
CXX := $cxx
CXXFLAGS := -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra \\
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -I$root
OBJECTS := \$(patsubst %.cpp,obj/%.o,${sources[*]} fuzz/LoadFuzzer.cpp)

LoadFuzzer: \$(OBJECTS)
	\$(CXX) -fsanitize=$sanitizers -o \$@ \$^ -lexpat

obj/%.o: $root/%.cpp
	@mkdir -p \$(dir \$@)
	\$(CXX) \$(CXXFLAGS) -MMD -MP -c \$< -o \$@

-include \$(OBJECTS:.o=.d)
EOF
make -s -C "$out" -j"$(nproc)" LoadFuzzer

# Seeds: the project's own ZEL files, small enough to mutate quickly.
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$out/corpus" "$out/artifacts"
while IFS= read -r -d '' file; do
    cp "$file" "$seeds/$(echo "$file" | tr / _)"
done < <(find fuzz/seeds examples tests -type f \( -name '*.zel' -o -path 'tests/fixtures/*' \) \
    -size -64k -print0 2>/dev/null)

echo "Fuzzing for $seconds s with $(find "$seeds" -type f | wc -l) seed files"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
"$out/LoadFuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/zel.dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
    "$out/corpus" "$seeds" || status=$?
if [ "$status" != 0 ]; then
    echo "fuzz: the target failed; the input is in $out/artifacts/" >&2
    exit "$status"
fi
echo "No failure in $seconds s; corpus: $(find "$out/corpus" -type f | wc -l) inputs in $out/corpus"
