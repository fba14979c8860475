#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, in a Wine prefix of the build's own that is made on
# first use. One Wine server serves the whole run and is stopped at its end.
# Usage: windows/test-windows.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")

export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
# No downloads of Wine's Mono and Gecko add-ons, no window for anything.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait
fi

wineserver --persistent
trap 'wineserver --kill' EXIT
# Wine's own services start with the first program and stay for the run; they must not hold on
# to the test runner's output, or it would wait for them to end.
wine cmd /c exit </dev/null >/dev/null 2>&1

cd "$build"
ctest --output-on-failure
log=Testing/Temporary/LastTest.log
grep -h -e '^\[==========\] .* ran\.' -e '^\[  PASSED  \]' -e '^\[  SKIPPED \] [0-9]' "$log" || true
# Tests that cannot hold on Windows say why they were skipped.
grep -h -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c |
    sed -E 's/^ *([0-9]+) /skipped under Wine (\1): /' || true
grep -h '^row left out: ' "$log" | sort | uniq -c | sed -E 's/^ *([0-9]+) /under Wine (\1): /' || true
