#!/usr/bin/env bash
# Sets everything up, builds everything and runs the whole test suite, then the cross-thread
# stress test again in a ThreadSanitizer build of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# The validators are built into a cache outside the clone; without their sources they are skipped.
VELMORA_VALIDATORS_DIR=$(bash scripts/validators.sh | tail -n 1)
export VELMORA_VALIDATORS_DIR
bash scripts/build.sh

jobs=$(nproc 2>/dev/null || echo 2)

# Any data race between the audio thread and the message or host threads fails the run.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=thread \
    -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_WERROR="${VELMORA_WERROR:-ON}" > /dev/null
cmake --build build-tsan -j "$jobs" --target velmora-stress-tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$(pwd)/tests/stress/tsan-suppressions.txt" \
    build-tsan/tests/velmora-stress-tests

cd build
# The Standalone application test needs a display; a private virtual one is used when available.
if command -v xvfb-run > /dev/null; then
    xvfb-run -a -s '-screen 0 1280x800x24' ctest --output-on-failure -j "$jobs"
else
    ctest --output-on-failure -j "$jobs"
fi
