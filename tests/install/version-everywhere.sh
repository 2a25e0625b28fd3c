#!/usr/bin/env bash
# The project version (CMakeLists.txt) is the one the tools, the LV2 and VST3 plug-ins and the
# editor's version tag carry: nothing states a version of its own.
# Usage: version-everywhere.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

for tool in velmora-render velmora-snapshot; do
    [ "$("$build/tools/$tool" --version)" = "$tool $version" ] || fail "$tool --version is not '$tool $version'"
    "$build/tools/$tool" --help | grep -qF "($version)" || fail "$tool --help does not show $version"
done
ttl=$(find "$build" -path '*/LV2/Velmora.lv2/dsp.ttl' | head -n 1)
[ -n "$ttl" ] || fail "no LV2 bundle built"
grep -qF "doap:revision \"$version\"" "$ttl" || fail "the LV2 metadata does not give revision $version"
IFS=. read -r major minor micro <<< "$version"
grep -qE "lv2:minorVersion $minor ;" "$ttl" && grep -qE "lv2:microVersion $micro ;" "$ttl" ||
    fail "the LV2 minor and micro versions are not $minor and $micro"
vst3=$(find "$build" -path '*/VST3/Velmora.vst3/Contents/*/Velmora.so' | head -n 1)
[ -n "$vst3" ] || fail "no VST3 bundle built"
grep -qaF "$version" "$vst3" || fail "the VST3 library does not carry $version"
# No other version written into the sources (the editor's tag is made from the project's).
if grep -rnE '"v?[0-9]+\.[0-9]+(\.[0-9]+)?"' "$source/Source/editor" "$source/tools" --include='*.cpp' --include='*.h' |
    grep -iE 'version' ; then
    fail "a version is written into the sources"
fi
echo "version $version everywhere (major $major)"
