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
if "$render" --program 0 --list-programs > /dev/null 2>&1; then
    # One program from each factory bank.
    for n in 0 10 20 30 40; do
        out="demo/program-$n.wav"
        "$render" --quiet --program "$n" demo/input.wav "$out"
        renders+=("$out ($("$render" --list-programs | awk -F'\t' -v n="$n" '$1==n {print $3}'))")
    done
else
    "$render" --quiet demo/input.wav demo/default.wav
    renders+=("demo/default.wav (default settings)")
    "$render" --quiet --set mix=35 --set solo=off --set rtm=3.155 demo/input.wav demo/long-mix.wav
    renders+=("demo/long-mix.wav (35 % mix, 3.2 s reverb time)")
fi

artefacts=build/Velmora_artefacts/Release
echo
echo "Plug-ins:  $artefacts/VST3/Velmora.vst3"
echo "           $artefacts/LV2/Velmora.lv2"
echo "           $artefacts/Standalone/Velmora"
echo "Renderer:  $render"
echo "Demo input: $(pwd)/demo/input.wav"
for r in "${renders[@]}"; do echo "Rendered:  $(pwd)/$r"; done
