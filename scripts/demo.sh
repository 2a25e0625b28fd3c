#!/usr/bin/env bash
# Sets everything up, builds the plug-ins and the renderer, then renders the demo signal through
# every factory program into demo/, with decay reports for a few contrasting programs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh Velmora_VST3 Velmora_LV2 Velmora_Standalone velmora-render velmora-demo-signal

render=build/tools/velmora-render
mkdir -p demo
build/tools/velmora-demo-signal demo/input.wav

# A file name from a program's number and name: program-07-bright-hall (lower case, digits, '-').
file_stem() {
    local slug
    slug=$(printf '%s' "$2" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-' | sed 's/^-*//; s/-*$//')
    printf 'program-%02d-%s' "$1" "$slug"
}

declare -A stems
renders=()
while IFS=$'\t' read -r number bank name; do
    stem=$(file_stem "$number" "$name")
    stems[$number]=$stem
    "$render" --quiet --program "$number" demo/input.wav "demo/$stem.wav"
    renders+=("demo/$stem.wav ($bank: $name)")
done < <("$render" --list-programs)

# Decay reports: a large hall, a medium room and two plates.
reports=()
for number in 0 12 30 35; do
    report="demo/report-${stems[$number]}"
    "$render" --quiet --program "$number" --report "$report.json"
    reports+=("$report.json" "$report.png")
done

artefacts=build/Velmora_artefacts/Release
echo
echo "Plug-ins:  $artefacts/VST3/Velmora.vst3"
echo "           $artefacts/LV2/Velmora.lv2"
echo "           $artefacts/Standalone/Velmora"
echo "Renderer:  $render"
echo "Demo input: $(pwd)/demo/input.wav"
for r in "${renders[@]}"; do echo "Rendered:  $(pwd)/$r"; done
for r in "${reports[@]}"; do echo "Report:    $(pwd)/$r"; done
