#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its contents and dependencies, then installs and
# purges it with dpkg into a private root (its own package database, so the machine's is never
# touched) and checks that the installed renderer runs and that nothing is left afterwards.
# Usage: debian-package.sh <build folder>
set -euo pipefail
build=$1
command -v dpkg-deb > /dev/null && command -v dpkg-shlibdeps > /dev/null || { echo "no dpkg tools: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/out" -maxdepth 1 -name 'velmora_*.deb')
[ -n "$deb" ] || fail "no package written"

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not the project's ($version)"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so ./usr/lib/lv2/Velmora.lv2/manifest.ttl \
         ./usr/lib/lv2/Velmora.lv2/libVelmora.so ./usr/bin/velmora ./usr/bin/velmora-render \
         ./usr/bin/velmora-snapshot ./usr/share/applications/velmora.desktop \
         ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.gz \
         ./usr/share/man/man1/velmora.1.gz ./usr/share/man/man1/velmora-render.1.gz \
         ./usr/share/man/man1/velmora-snapshot.1.gz ./usr/share/icons/hicolor/48x48/apps/velmora.png \
         ./usr/share/icons/hicolor/256x256/apps/velmora.png; do
    grep -qx -- "$f" <<< "$contents" || fail "package lacks $f"
done
# Everything under /usr, nothing in a home folder or /usr/local.
grep -v '^\./usr/' <<< "$contents" | grep -qv '^\./$' && fail "package installs outside /usr"
grep -q '^\./usr/local' <<< "$contents" && fail "package installs into /usr/local"

# Linked libraries found by dpkg-shlibdeps, plus the X11 libraries the editor opens at run time.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed -e 's/([^)]*)//g' -e 's/,/ /g' <<< "$depends" | tr -s ' ' '\n')
for d in libc6 libstdc++6 libfreetype6 libasound2 libx11-6 libxext6 libxrandr2 libxinerama1 libxcursor1; do
    grep -qxF "$d" <<< "$names" || fail "Depends lacks $d: $depends"
done
# The build machine has every dependency: each names a package installed here.
for d in $names; do
    dpkg-query -W -f='${Status}' "$d" 2>/dev/null | grep -q "install ok installed" || fail "dependency $d is not a package installed here"
done

# What Debian's package checker and the desktop entry checker say: nothing at all.
command -v lintian > /dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian.log" | grep -q . &&
    { cat "$work/lintian.log" >&2; fail "lintian reports the package"; }
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/velmora.desktop" ||
    fail "desktop-file-validate reports the desktop entry"
icon=$(sed -n 's/^Icon=//p' "$work/unpacked/usr/share/applications/velmora.desktop")
[ -f "$work/unpacked/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon '$icon' is not in the package"

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The private database knows none of the dependencies; they are checked above.
dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root -i "$deb" > "$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
"$root/usr/bin/velmora-render" --list-programs | grep -q "Tremolo L&R" || fail "the packaged renderer does not run"
dpkg --root="$root" --force-not-root -P velmora > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -P failed"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var/lib/dpkg*" -not -path "$root/var/lib" -not -path "$root/var")
[ -z "$left" ] || fail "purging left behind: $left"
echo "debian package: ok ($(basename "$deb"))"
