#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*Fuzzer.cpp) with libFuzzer and the address and
# undefined-behaviour sanitizers and runs each for a bounded time:
#   LoadFuzzer      arbitrary bytes, seeded from fuzz/seeds and the ZEL files under examples/
#                   and tests/;
#   StretchFuzzer   the same documents with one value stretched to end near the end of a block
#                   the writer may hold;
#   EncodingFuzzer  arbitrary bytes behind the declaration of an encoding that is decoded or
#                   read through a table, seeded from fuzz/encoding-seeds;
#   ZelCheckFuzzer  arbitrary bytes as a file for zel check and zel locate, seeded as
#                   LoadFuzzer is;
#   LandXmlFuzzer   arbitrary bytes as a file for zel from-landxml (and what it writes for zel
#                   info, landxml and draw), seeded from the LandXML files under tests/ and the
#                   samples as LandXML.
#
# Usage: fuzz/run.sh [SECONDS]   (default 60; each target runs that long)
# FUZZ_BUILD_DIR chooses the build folder (default build-fuzz). Each target's corpus grows there
# from run to run; an input that makes a target fail is kept in its artifacts/ folder.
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
for source in cli/*.cpp model/*.cpp xml/*.cpp format/*.cpp messages/*.cpp host/*.cpp platform/*.cpp \
    geometry/*.cpp draw/*.cpp landxml/*.cpp zel/*.cpp; do
    # The Windows build has files of its own.
    [ "$source" = cli/main.cpp ] || [ "$source" = zel/main.cpp ] || [[ $source == *.win.cpp ]] ||
        sources+=("$source")
done
shopt -u nullglob
version=$(sed -n 's/^project(ZelCli VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

targets=()
for target in fuzz/*Fuzzer.cpp; do
    targets+=("$(basename "$target" .cpp)")
done

cat >"$out/Makefile" <<EOF
CXX := $cxx
CXXFLAGS := -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra \\
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -I$root \\
    -DZEL_VERSION='"$version"'
OBJECTS := \$(patsubst %.cpp,obj/%.o,${sources[*]} fuzz/FuzzSupport.cpp)

all: ${targets[*]}

%Fuzzer: \$(OBJECTS) obj/fuzz/%Fuzzer.o
	\$(CXX) -fsanitize=$sanitizers -o \$@ \$^ -lexpat

obj/%.o: $root/%.cpp
	@mkdir -p \$(dir \$@)
	\$(CXX) \$(CXXFLAGS) -MMD -MP -c \$< -o \$@

.SECONDARY:
-include \$(shell find obj -name '*.d' 2>/dev/null)
EOF
make -s -C "$out" -j"$(nproc)" all

# Copies a target's seeds, small files that are quick to mutate, into a fresh folder.
seed() {
    local folder=$1
    rm -rf "$folder"
    mkdir -p "$folder"
    case $2 in
    LoadFuzzer | StretchFuzzer | ZelCheckFuzzer)
        find fuzz/seeds examples tests -type f \( -name '*.zel' -o -path 'tests/fixtures/*' \) \
            -size -64k -print0 2>/dev/null
        ;;
    LandXmlFuzzer)
        find tests fuzz/landxml-seeds -type f -name '*.xml' -size -64k -print0 2>/dev/null
        ;;
    *)
        find fuzz/encoding-seeds -type f -print0
        ;;
    esac | while IFS= read -r -d '' file; do
        cp "$file" "$folder/$(echo "$file" | tr / _)"
    done
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$out/artifacts"
for target in "${targets[@]}"; do
    seeds=$out/seeds-$target
    corpus=$out/corpus-$target
    seed "$seeds" "$target"
    mkdir -p "$corpus"
    echo "Fuzzing $target for $seconds s with $(find "$seeds" -type f | wc -l) seed files"
    status=0
    "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -dict="$root/fuzz/zel.dict" -artifact_prefix="$out/artifacts/$target-" \
        -print_final_stats=1 "$corpus" "$seeds" || status=$?
    if [ "$status" != 0 ]; then
        echo "fuzz: $target failed; the input is in $out/artifacts/" >&2
        exit "$status"
    fi
    echo "No failure in $target in $seconds s; corpus: $(find "$corpus" -type f | wc -l) inputs"
done
