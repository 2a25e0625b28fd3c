#!/usr/bin/env bash
# Installs the build into a scratch home (per-user layout) and into a staging root with the /usr
# prefix (system layout), checks that every file lands where hosts and shells look, that the
# installed renderer runs, and that the uninstall target's script leaves no file behind.
# Usage: install-layouts.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
manifest="$build/install_manifest.txt"
# A user's own manifest (from their last install) survives the test.
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"
restore() {
    if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap restore EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

expect_files() {
    local root=$1 vst3=$2 lv2=$3 bin=$4 share=$5 f
    for f in "$vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so" \
             "$lv2/Velmora.lv2/manifest.ttl" "$lv2/Velmora.lv2/dsp.ttl" "$lv2/Velmora.lv2/libVelmora.so" \
             "$bin/velmora" "$bin/velmora-render" "$bin/velmora-snapshot" \
             "$share/applications/velmora.desktop"; do
        [ -f "$root$f" ] || fail "missing $root$f"
    done
    for f in velmora velmora-render velmora-snapshot; do
        [ -x "$root$bin/$f" ] || fail "$root$bin/$f is not executable"
    done
    "$root$bin/velmora-render" --list-programs | grep -q "Large Hall" || fail "the installed renderer does not run"
}

# Nothing but (empty) folders may remain.
expect_no_files() {
    local left
    left=$(find "$1" -mindepth 1 \( -type f -o -type l \) | head -5)
    [ -z "$left" ] || fail "uninstall left files behind: $left"
}

uninstall() {
    cmake -D "MANIFEST=$manifest" -P "$source/cmake/VelmoraUninstall.cmake" > /dev/null
}

# Per user: a prefix ending in /.local puts the bundles in the home folder's .vst3 and .lv2.
home="$work/home"
cmake --install "$build" --prefix "$home/.local" > /dev/null
expect_files "" "$home/.vst3" "$home/.lv2" "$home/.local/bin" "$home/.local/share"
uninstall
expect_no_files "$home"
[ ! -e "$home/.vst3/Velmora.vst3" ] && [ ! -e "$home/.lv2/Velmora.lv2" ] || fail "bundle folders left behind"

# System-wide, staged under DESTDIR the way packagers do.
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
expect_files "$stage" /usr/lib/vst3 /usr/lib/lv2 /usr/bin /usr/share
[ -z "$(find "$stage" -path '*/.vst3' -o -path '*/.lv2')" ] || fail "a system install wrote into a home layout"
DESTDIR="$stage" uninstall
expect_no_files "$stage"
echo "install layouts: ok"
