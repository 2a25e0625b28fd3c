#!/usr/bin/env bash
# Configures and builds Velmora in build/ (Release, Ninja). Extra arguments name targets.
# Warnings in our own code are errors here (as in CI); VELMORA_WERROR=OFF relaxes that.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
# Configuring again is quick and picks up a changed build type or option.
# VELMORA_VALIDATORS_DIR (set by the test command) adds the validator tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR="${VELMORA_WERROR:-ON}" \
    -DVELMORA_VALIDATORS_DIR="${VELMORA_VALIDATORS_DIR:-}" > /dev/null
if [ $# -gt 0 ]; then
    cmake --build build -j "$jobs" --target "$@"
else
    cmake --build build -j "$jobs"
fi
