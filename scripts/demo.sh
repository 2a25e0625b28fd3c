#!/usr/bin/env bash
# Sets everything up, builds the plug-ins and the renderer, then renders the demo signal
# through the plug-in into demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh Velmora_VST3 Velmora_LV2 Velmora_Standalone velmora-render velmora-demo-signal

render=build/tools/velmora-render
mkdir -p demo
build/tools/velmora-demo-signal demo/input.wav

renders=()
# Factory programs render once the renderer can load them; until then, settings that act today.
if "$render" --quiet --program 0 --tail 0 demo/input.wav demo/.probe.wav > /dev/null 2>&1; then
    rm -f demo/.probe.wav
    # One program from each factory bank.
    for n in 0 10 20 30 40; do
        out="demo/program-$n.wav"
        "$render" --quiet --program "$n" demo/input.wav "$out"
        renders+=("$out ($("$render" --list-programs | awk -F'\t' -v n="$n" '$1==n {print $3}'))")
    done
else
    "$render" --quiet demo/input.wav demo/default.wav
    renders+=("demo/default.wav (default settings: the reverb alone)")
    "$render" --quiet --set mix=35 --set solo=off demo/input.wav demo/mix-35.wav
    renders+=("demo/mix-35.wav (35 % reverb under the dry signal)")
fi

artefacts=build/Velmora_artefacts/Release
echo
echo "Plug-ins:  $artefacts/VST3/Velmora.vst3"
echo "           $artefacts/LV2/Velmora.lv2"
echo "           $artefacts/Standalone/Velmora"
echo "Renderer:  $render"
echo "Demo input: $(pwd)/demo/input.wav"
for r in "${renders[@]}"; do echo "Rendered:  $(pwd)/$r"; done
