#!/usr/bin/env bash
# Installs what building and testing Velmora needs (Debian packages). Run as root, or with sudo available.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb xauth lilv-utils lv2-dev xdotool imagemagick
    valgrind
    file dpkg-dev lintian desktop-file-utils help2man man-db
    procps bsdextrautils
    jalv jackd2
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
# JACK's installer asks whether to allow realtime priority; the tests need none.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
# Passed through env so that sudo does not drop it.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
