#!/usr/bin/env bash
# The plug-in in Ardour 7, run headless (ardour7-lua, "None (Dummy)" backend): on a stereo track,
# the factory preset "Medium Room" is loaded through Ardour's preset API, then Reverb Time, Mix
# and Wet Solo are changed, the session is saved and opened again in a new Ardour process.
# Expected: the preset's values in the plug-in's own state once it has loaded; the changed values
# once the engine has run with them and after reopening, in the plug-in's own saved state and,
# for VST3, in Ardour's controls. Ardour 7.3's controls for the patch properties of a JUCE 7.0.5
# LV2 plug-in show 0 whatever the plug-in holds, so for LV2 they are not checked here:
# lv2-controls-quirk.sh shows that on any LV2 plug-in.
#
# Prints tab-separated records: those of session.lua (ardour, api, state, session), then
#   check  CASE STAGE WHAT expected=X got=Y PASS|FAIL
#   time   CASE SECONDS
#   result PASS|FAIL SECONDS
# Every record goes to stdout for the reopened stage; other stages show only the checked values.
#
# usage: ardour-session.sh VST3_BUNDLE LV2_BUNDLE FORMAT      FORMAT: vst3, lv2 or all
# Exits 0 when every check holds, 1 when one fails, 77 when Ardour's tools are missing, 2 on a
# usage or set-up error. VELMORA_ARDOUR_KEEP=DIR keeps the sessions and all records in DIR;
# VELMORA_ARDOUR_SETTLE_MS sets how long the engine runs after each change (default 500);
# VELMORA_ARDOUR_LUA names another ardour7-lua.
# shellcheck disable=SC2317 # the session-folder resets are called indirectly
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -eq 3 ] || { echo "usage: $0 VST3_BUNDLE LV2_BUNDLE vst3|lv2|all"; exit 2; }
vst3_bundle="$1" lv2_bundle="$2" format="$3"
case "$format" in vst3 | lv2) formats=("$format") ;; all) formats=(vst3 lv2) ;; *) echo "unknown format $format"; exit 2 ;; esac
uses() { [[ " ${formats[*]} " == *" $1 "* ]]; }

keep_items="sessions records.tsv"
# shellcheck source=ardour-common.sh
. "$here/ardour-common.sh"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if uses vst3; then
    [ -x "$scanner" ] || { echo "$scanner missing: skipped"; exit 77; }
    [ -f "$vst3_bundle/Contents/x86_64-linux/Velmora.so" ] || { echo "no VST3 bundle at $vst3_bundle"; exit 2; }
fi
if uses lv2; then
    [ -f "$lv2_bundle/manifest.ttl" ] || { echo "no LV2 bundle at $lv2_bundle"; exit 2; }
fi

preset="Medium Room"
settle_ms="${VELMORA_ARDOUR_SETTLE_MS:-500}"

# The cases: name, format, pause between loading the preset and changing the values (0: at once,
# as a script or automation would), and whether the last-preset attributes Ardour writes for the
# plug-in are removed from the saved session before it is reopened.
cases=(
    "vst3-settled|vst3|$settle_ms|keep"
    "vst3-at-once|vst3|0|keep"
    "vst3-without-last-preset|vst3|$settle_ms|remove"
    "lv2-settled|lv2|$settle_ms|keep"
    "lv2-at-once|lv2|0|keep"
    "lv2-without-last-preset|lv2|$settle_ms|remove"
)

# The values changed: format, Ardour's control, the value set there in Ardour's units and its
# tolerance, the parameter's id in the plug-in's state, the value there in the plug-in's units
# and its tolerance. Ardour's VST3 controls are normalised: 0.7 on the Reverb Time curve is
# 2.575 s (between its nodes 2.455 s at 44/64 and 2.605 s at 45/64), Mix 0.3 is 30 %. Its LV2
# controls take the plug-in's own units.
values=(
    "vst3|Reverb Time|0.7|0.0001|rtm|2.575|0.001"
    "vst3|Mix|0.3|0.0001|mix|30|0.01"
    "vst3|Wet Solo|0|0|solo|0|0"
    "lv2|Reverb Time|2.575|0.001|rtm|2.575|0.001"
    "lv2|Mix|30|0.01|mix|30|0.01"
    "lv2|Wet Solo|0|0|solo|0|0"
)
# Formats whose Ardour controls are checked as well as the plug-in's own state.
ardour_controls_checked=" vst3 "

# The plug-in's own state once the preset has loaded (where there is a pause): id, value,
# tolerance. Program 12 "Medium Room" has a Reverb Time of 0.39 s, far from the 2.19 s of
# program 0 the plug-in starts with, so a preset that did not load is caught.
preset_state=(
    "currentProgram|12|0"
    "rtm|0.39|0.001"
    "mix|50|0.01"
    "solo|1|0"
)

failed=0
started=$SECONDS

# Headless Ardour reads VST3 plug-ins only from its scan cache; the scanner is a separate
# process and is repeated like a session step.
if uses vst3; then
    cp -a "$vst3_bundle" "$work/vst3/Velmora.vst3"
    for ((attempt = 1; attempt <= attempts; attempt++)); do
        LD_LIBRARY_PATH=/usr/lib/ardour7 timeout "$step_timeout" "$scanner" -f "$work/vst3/Velmora.vst3" > "$work/scan.log" 2>&1 || true
        grep -qs 'name="Velmora"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i && break
    done
    grep -qs 'name="Velmora"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i \
        || { echo "Ardour's VST3 scanner did not take the plug-in:"; cat "$work/scan.log"; exit 2; }
fi
if uses lv2; then
    cp -a "$lv2_bundle" "$work/lv2/Velmora.lv2"
fi

check() { # CASE STAGE WHAT EXPECTED GOT TOLERANCE
    local verdict=FAIL
    if agrees "$4" "$5" "$6"; then
        verdict=PASS
    fi
    [ "$verdict" = PASS ] || failed=1
    printf 'check\t%s\t%s\t%s\texpected=%s\tgot=%s\t%s\n' "$1" "$2" "$3" "$4" "${5:-none}" "$verdict"
}

# The records of one case on stdout: everything of the reopened stage, elsewhere the values that
# are checked (with the program and preset they belong to).
ids=" $(printf '%s\n' "${values[@]}" | cut -d '|' -f 5 | sort -u | tr '\n' ' ')"
labels="^($(printf '%s\n' "${values[@]}" | cut -d '|' -f 2 | sort -u | paste -sd '|')|last preset|preset uri)\$"
show_records() { # CASE
    awk -F '\t' -v c="$1" -v ids="$ids" -v labels="$labels" '
        $2 != c || $1 == "done" { next }
        $3 == "reopened" || $1 == "session" { print; next }
        $1 == "state" && (index(ids, " " $4 " ") || $4 == "currentProgram") { print; next }
        ($1 == "ardour" || $1 == "api") && $4 ~ labels { print }
    ' "$records"
}

# The session folder of the current case: empty before creating, as saved before reopening.
new_session() { rm -rf "$dir"; }
saved_session() { rm -rf "$dir" && cp -a "$saved" "$dir"; }

for entry in "${cases[@]}"; do
    IFS='|' read -r name case_format pause_ms last_preset <<< "$entry"
    uses "$case_format" || continue
    case_started=$SECONDS
    dir="$work/sessions/$name"
    saved="$work/sessions/$name.saved"
    rows=() sets=()
    for row in "${values[@]}"; do
        IFS='|' read -r f label ardour_value _ <<< "$row"
        [ "$f" = "$case_format" ] || continue
        rows+=("$row")
        sets+=("$label=$ardour_value")
    done

    if ! run_step "$name" new_session create "$case_format" "$dir" "$name" "$name" "$preset" "$pause_ms" "$settle_ms" "${sets[@]}"; then
        failed=1
        continue
    fi
    if [ "$last_preset" = remove ]; then
        sed -i -E 's/ last-preset-(uri|label)="[^"]*"//g' "$dir/$name.ardour"
        printf 'session\t%s\tedited\tlast-preset-uri and last-preset-label\tremoved\n' "$name" >> "$records"
    fi
    cp -a "$dir" "$saved"
    if ! run_step "$name" saved_session reopen "$dir" "$name" "$name" "$settle_ms"; then
        failed=1
        continue
    fi
    show_records "$name"

    # The preset, once loaded, in the plug-in's own state (only where there is a pause).
    if [ "$pause_ms" -gt 0 ]; then
        for row in "${preset_state[@]}"; do
            IFS='|' read -r id plugin_value plugin_tol <<< "$row"
            check "$name" preset "plug-in's own $id" "$plugin_value" "$(record state "$name" preset "$id")" "$plugin_tol"
        done
    fi
    # The changed values, once the engine has run with them and after reopening.
    for stage in live reopened; do
        for row in "${rows[@]}"; do
            IFS='|' read -r _ label ardour_value ardour_tol id plugin_value plugin_tol <<< "$row"
            if [[ "$ardour_controls_checked" == *" $case_format "* ]]; then
                check "$name" "$stage" "Ardour's $label control" "$ardour_value" "$(record ardour "$name" "$stage" "$label")" "$ardour_tol"
            fi
            check "$name" "$stage" "plug-in's own $id" "$plugin_value" "$(record state "$name" "$stage" "$id")" "$plugin_tol"
        done
    done
    printf 'time\t%s\t%d\n' "$name" $((SECONDS - case_started))
done

elapsed=$((SECONDS - started))
if [ "$failed" -eq 0 ]; then
    printf 'result\tPASS\t%d\n' "$elapsed"
    exit 0
fi
printf 'result\tFAIL\t%d\n' "$elapsed"
exit 1
