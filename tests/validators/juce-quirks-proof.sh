#!/usr/bin/env bash
# Shows that every pluginval finding the suite accepts as JUCE's own (juce-quirks.txt) comes
# from JUCE: a trivial JUCE plug-in shows each, and nothing it shows falls outside the list.
# Usage: juce-quirks-proof.sh RUN_PLUGINVAL PLUGINVAL LV2SPECS QUIRKS VST3 LV2 URI LOGDIR [crash]
#   With "crash", also shows that JUCE's VST3 host crashes at teardown once a plug-in tells it
#   of a program change from a state restore made off the plug-in's message thread.
set -euo pipefail
run=$1 pluginval=$2 lv2specs=$3 quirks=$4 vst3=$5 lv2=$6 uri=$7 logs=$8
prove_crash=${9:-}
mkdir -p "$logs"

# format | seed | what the trivial plug-in must show (a failure line matching this)
cases=(
    "vst3|0x1234|Switch (Off|On) not restored on setStateInformation"
    "vst3|0x5eed7|Time not restored on setStateInformation"
    "lv2|0x1234|(Level|Mode|Time) not restored on setStateInformation"
)
failed=0
for c in "${cases[@]}"; do
    IFS='|' read -r format seed shown <<< "$c"
    bundle=$vst3; [[ $format == lv2 ]] && bundle=$lv2
    log="$logs/control-$format-$seed.log"
    # Judged against the quirk list: it passes only if every failure is a listed quirk.
    status=0
    out=$(VELMORA_CONTROL_PROGRAM_NOTICE=never bash "$run" "$pluginval" "$lv2specs" "$quirks" "$format" "$bundle" "$uri" "$log" \
        --strictness-level 10 --randomise --random-seed "$seed" --repeat 2 2>&1) || status=$?
    ((status == 77)) && { echo "$out"; exit 77; }
    if ((status != 0)); then
        echo "FAIL $format $seed: the trivial plug-in shows more than the listed quirks"; echo "$out"; failed=1
    elif ! grep -qE "^!!! Test [0-9]+ failed: ($shown)" "$log"; then
        echo "FAIL $format $seed: the trivial plug-in no longer shows: $shown (JUCE changed? then the quirk list may go)"
        failed=1
    else
        echo "ok   $format $seed: the trivial plug-in shows: $(grep -m 1 -E "^!!! Test [0-9]+ failed: ($shown)" "$log")"
    fi
done

if [[ $prove_crash == crash ]]; then
    log="$logs/control-vst3-crash.log"
    status=0
    VELMORA_CONTROL_PROGRAM_NOTICE=always bash "$run" "$pluginval" "$lv2specs" "$quirks" vst3 "$vst3" "$uri" "$log" \
        --strictness-level 10 --randomise --random-seed 0x1234 --repeat 2 > /dev/null 2>&1 || status=$?
    if grep -q "Segmentation fault" "$log"; then
        echo "ok   the trivial plug-in that announces a program change on every restore crashes JUCE's VST3 host"
    else
        echo "note the trivial plug-in that announces a program change on every restore did not crash this time"
    fi
fi
exit $failed
