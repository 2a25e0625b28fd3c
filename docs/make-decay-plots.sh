#!/usr/bin/env bash
# Measures the decay of a few factory programs with the renderer's --report and prints a Markdown
# table of their reverb times per octave band; the pictures land in docs/decay-program-NN.png.
# Usage: bash docs/make-decay-plots.sh   (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
render=build/tools/velmora-render
[ -x "$render" ] || { echo "make-decay-plots.sh: build first (bash scripts/build.sh velmora-render)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "| Program | 125 Hz | 250 Hz | 500 Hz | 1 kHz | 2 kHz | 4 kHz | 8 kHz |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for n in 0 12 30 35; do
    name=$("$render" --list-programs | awk -F'\t' -v n="$n" '$1 == n { print $3 }')
    stem=$(printf 'decay-program-%02d' "$n")
    "$render" --quiet --program "$n" --report "$work/$stem.json"
    cp "$work/$stem.png" "docs/$stem.png"
    python3 - "$work/$stem.json" "$n" "$name" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
cells = []
for band in report["bands"]:
    t = band.get("t60Seconds")
    cells.append("%.2f s" % t if t is not None else "n/a")
print("| %s %s | %s |" % (sys.argv[2], sys.argv[3], " | ".join(cells)))
PY
done
