#!/usr/bin/env bash
# Sets everything up, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

jobs=$(nproc 2>/dev/null || echo 2)
cd build
# The Standalone application test needs a display; a private virtual one is used when available.
if command -v xvfb-run > /dev/null; then
    xvfb-run -a -s '-screen 0 1280x800x24' ctest --output-on-failure -j "$jobs"
else
    ctest --output-on-failure -j "$jobs"
fi
