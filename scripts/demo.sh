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
notes=()
# Factory programs render once the renderer can load them; until then, settings through the parameters.
if "$render" --quiet --program 0 --tail 0 demo/input.wav demo/.probe.wav > /dev/null 2>&1; then
    rm -f demo/.probe.wav
    # The first program of each bank, one of the later plates and two more effects programs.
    for n in 0 10 20 30 35 40 42 49; do
        out="demo/program-$n.wav"
        "$render" --quiet --program "$n" demo/input.wav "$out"
        renders+=("$out ($("$render" --list-programs | awk -F'\t' -v n="$n" '$1==n {print $3}'))")
    done
else
    # name, label, settings: contrasting voicings through the reverb parameters.
    while IFS='|' read -r name label settings; do
        args=()
        for s in $settings; do args+=(--set "$s"); done
        "$render" --quiet "${args[@]}" demo/input.wav "demo/$name.wav"
        renders+=("demo/$name.wav ($label)")
    done <<'SETTINGS'
short-room|short room: 0.5 s, 8 m|solo=off mix=35 rtm=0.5 siz=8 pdl=0 dif=80
long-hall|long hall: 6 s, 40 m, 40 ms pre-delay|solo=off mix=35 rtm=6 siz=40 pdl=40 bas=1.5
ambience|Ambience mode: 1.1 s, 14 m|solo=off mix=40 mode=Ambience rtm=1.1 siz=14 rtl=34
pre-echoes|two pre-echoes at 80 and 160 ms before a 2 s hall|solo=off mix=40 rtm=2 plv1=100 pdel1=80 plv2=100 pdel2=160
SETTINGS
fi

artefacts=build/Velmora_artefacts/Release
echo
echo "Plug-ins:  $artefacts/VST3/Velmora.vst3"
echo "           $artefacts/LV2/Velmora.lv2"
echo "           $artefacts/Standalone/Velmora"
echo "Renderer:  $render"
echo "Demo input: $(pwd)/demo/input.wav"
for r in "${renders[@]}"; do echo "Rendered:  $(pwd)/$r"; done
for n in "${notes[@]}"; do echo "Note:      $n"; done
