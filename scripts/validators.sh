#!/usr/bin/env bash
# Builds the plug-in validators (pluginval, Steinberg's VST3 validator, lv2lint) from the sources
# kept beside the project in ../shared/validators, into a cache outside the clone
# (VALIDATORS_DIR, default /tmp/velmora-validators) so that later runs skip the build.
# Prints the cache folder on its last line, or nothing (and why, on stderr) when the sources are
# not there: the suite then runs without the validators.
set -euo pipefail
cd "$(dirname "$0")/.."

source_dir=${VELMORA_VALIDATORS_SOURCE:-$(cd .. && pwd)/shared/validators}
if [[ ! -f $source_dir/build.sh ]]; then
    echo "Plug-in validators skipped: no validator sources at $source_dir" >&2
    exit 0
fi
cache=${VALIDATORS_DIR:-/tmp/velmora-validators}
bash "$source_dir/build.sh" "$cache" >&2
echo "$cache"
