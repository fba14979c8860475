#!/usr/bin/env bash
# Builds expat for Windows from Debian's own source package, fetched through the Debian archive
# this machine is configured for, and installs it below the given folder.
# Usage: windows/build-expat.sh BUILD_DIR
set -euo pipefail
root=$(realpath -m "$1")
cd "$(dirname "$0")/.."
prefix="$root/expat"
[ -f "$prefix/include/expat.h" ] && exit 0

apt="$root/apt"
rm -rf "$apt" "$root/expat-src" "$root/expat-build"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" \
    "$root/expat-src"
: >"$apt/sources.list"

# A source entry for each of the machine's Debian package entries, in a list of this build's
# own: the machine's apt configuration stays as it is.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' "$list" >>"$apt/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    # deb822 stanzas are separated by blank lines; keep the Debian ones, as source stanzas.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && /Types:[^\n]*deb([ \t\n]|$)/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$sources" \
        >"$apt/sources.list.d/$(basename "$sources")"
done
if ! grep -qs . "$apt/sources.list" "$apt"/sources.list.d/*; then
    echo "No Debian package source is configured on this machine." >&2
    exit 1
fi

options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
         -o "Dir::State::Status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root" -qq)
apt-get "${options[@]}" update
# The newest version the archive still serves (a mirror may lack the newest one listed). The
# archive's signatures and the source package's checksums are checked on the way in. A version
# the mirror does not serve gets a line of its own instead of apt's error; any other error is
# shown as apt gives it.
fetched=""
for version in $(apt-cache "${options[@]}" madison expat | awk '/Sources/ { print $3 }' |
                 sort -u -r -V); do
    if log=$(cd "$root/expat-src" && apt-get "${options[@]}" source "expat=$version" 2>&1); then
        fetched=$version
        break
    fi
    if grep -q "Failed to fetch .* 404 " <<<"$log"; then
        echo "expat $version is listed but not on the mirror (yet or any more);" \
            "taking an older one."
    else
        printf '%s\n' "$log" >&2
    fi
    rm -rf "${root:?}/expat-src" && mkdir -p "$root/expat-src"
done
[ -n "$fetched" ] || { echo "No source package of expat could be fetched." >&2; exit 1; }
echo "expat $fetched from Debian's source package"
source_dir=$(find "$root/expat-src" -mindepth 1 -maxdepth 1 -type d -name 'expat-*' | head -1)
[ -n "$source_dir" ] || { echo "apt-get source expat gave no source tree." >&2; exit 1; }
[ -x "$source_dir/configure" ] || source_dir="$source_dir/expat"

# Configured the way Debian builds it (autotools), so its patches see the configuration they
# expect.
(cd "$source_dir" && ./buildconf.sh >/dev/null 2>&1)
mkdir -p "$root/expat-build"
(cd "$root/expat-build" &&
    "$source_dir/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
        --prefix="$prefix" --disable-shared --enable-static --without-xmlwf --without-examples \
        --without-tests --without-docbook --quiet &&
    make -j2 --quiet &&
    make install --quiet)
