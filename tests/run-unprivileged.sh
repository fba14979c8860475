#!/usr/bin/env bash
# Runs the whole test program once more as an unprivileged user, so that a suite run as root
# (as CI runs it) still exercises every check that permissions make: the tests that skip as
# root run here. Run as anyone else, the suite already ran unprivileged and this skips.
#
# Usage: tests/run-unprivileged.sh TEST-PROGRAM ZELCLI SOURCE-DIR STANDIN-COMMAND STANDIN-LIBRARY
#                                  ZEL
#
# The build and the checkout may lie where the unprivileged user cannot reach, so the programs
# and the source tree (for its fixtures and examples) are copied into a fresh folder that it can
# read; the tests find them there through ZELCLI_BINARY, ZEL_SOURCE_DIR, STANDIN_COMMAND,
# STANDIN_LIBRARY and ZEL_BINARY. The stand-in host's command and library stay side by side, as
# it expects.
set -euo pipefail

skip=77
user=nobody
group=nogroup

die() {
    echo "unprivileged rerun: $*" >&2
    exit 1
}

[ $# = 6 ] || die "usage: $0 TEST-PROGRAM ZELCLI SOURCE-DIR STANDIN-COMMAND STANDIN-LIBRARY ZEL"
tests=$1
program=$2
source=$3
standin=$4
library=$5
zel=$6

if [ "$(id -u)" != 0 ]; then
    echo "not root: the suite ran unprivileged already"
    exit $skip
fi
command -v setpriv >/dev/null || die "setpriv not found (Debian package util-linux)"

work=$(mktemp -d /tmp/zelcli-unprivileged-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/bin" "$work/source" "$work/home" "$work/tmp"
cp "$tests" "$program" "$standin" "$library" "$zel" "$work/bin/"
# The source tree without builds and history: small, and it holds whatever a test reads.
for entry in "$source"/* "$source"/.[!.]*; do
    case $(basename "$entry") in
    build* | .git) ;;
    *) [ -e "$entry" ] && cp -R "$entry" "$work/source/" ;;
    esac
done
chmod -R a+rX "$work/bin" "$work/source"
chown "$user:$group" "$work/home" "$work/tmp"

drop=(setpriv --reuid="$user" --regid="$group" --clear-groups)
[ "$("${drop[@]}" id -u)" != 0 ] || die "setpriv did not drop root"
"${drop[@]}" test -x "$work/bin/$(basename "$tests")" ||
    die "$user cannot run the copy in $work"

log=$work/log
status=0
(cd "$work/tmp" && "${drop[@]}" env HOME="$work/home" TMPDIR="$work/tmp" \
    ZELCLI_BINARY="$work/bin/$(basename "$program")" ZEL_SOURCE_DIR="$work/source" \
    STANDIN_COMMAND="$work/bin/$(basename "$standin")" \
    STANDIN_LIBRARY="$work/bin/$(basename "$library")" ZEL_BINARY="$work/bin/$(basename "$zel")" \
    "$work/bin/$(basename "$tests")") >"$log" 2>&1 || status=$?
cat "$log"
[ "$status" = 0 ] || die "the suite failed as $user (exit status $status)"
# A test that still skips for root's sake did not run, and neither did what it guards.
if grep -q "the unprivileged rerun runs this test" "$log"; then
    die "a test that skips as root skipped as $user too"
fi
grep -q '^\[  PASSED  \] [1-9]' "$log" || die "no test passed as $user"
echo "unprivileged rerun: the whole suite passed as $user"
