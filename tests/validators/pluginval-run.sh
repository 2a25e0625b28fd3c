#!/usr/bin/env bash
# Runs pluginval on a built plug-in and judges its report.
# Usage: pluginval-run.sh PLUGINVAL LV2SPECS QUIRKS FORMAT BUNDLE URI LOG [pluginval options...]
#   FORMAT vst3 or lv2; URI names the LV2 plug-in (ignored for VST3); QUIRKS is a file of
#   extended regular expressions, one a line ('#' comments), matching failure lines that come
#   from JUCE itself (tests in this folder prove each with a trivial JUCE plug-in).
# Passes when pluginval ends normally and every failure it reports matches a quirk; a crash, a
# hang, or any other failure fails. Prints the failures it saw either way.
set -euo pipefail
pluginval=$1 lv2specs=$2 quirks=$3 format=$4 bundle=$5 uri=$6 log=$7
shift 7

[[ -x $pluginval ]] || { echo "pluginval not built: $pluginval"; exit 77; }
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing"; exit 77; }

mkdir -p "$(dirname "$log")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [[ $format == vst3 ]]; then
    set +e
    HOME=$scratch timeout 900 xvfb-run -a "$pluginval" --timeout-ms 600000 "$@" --validate "$bundle" > "$log" 2>&1
    status=$?
    set -e
else
    # pluginval's LV2 host scans every bundle on LV2_PATH and in /usr/lib/lv2: in a mount
    # namespace of its own it sees only the LV2 core bundles and this bundle.
    unshare -m true 2> /dev/null || { echo "no mount namespace can be made here (needs root): skipped"; exit 77; }
    mkdir -p "$scratch/home/.lv2"
    ln -s "$(cd "$bundle" && pwd)" "$scratch/home/.lv2/$(basename "$bundle")"
    set +e
    timeout 900 unshare -m bash -c 'mount --bind "$1" /usr/lib/lv2 && shift && HOME=$1 LV2_PATH=$1/.lv2 "${@:2}"' \
        _ "$lv2specs" "$scratch/home" xvfb-run -a "$pluginval" --timeout-ms 600000 "$@" --validate "$uri" > "$log" 2>&1
    status=$?
    set -e
fi

failures=$(grep -E '^!!! ' "$log" || true)
unexpected=$failures
if [[ -n $failures && -s $quirks ]]; then
    patterns=$(grep -vE '^\s*(#|$)' "$quirks" || true)
    [[ -n $patterns ]] && unexpected=$(grep -vE -f <(printf '%s\n' "$patterns") <<< "$failures" || true)
fi
[[ -n $failures ]] && { echo "pluginval reported:"; echo "$failures"; }

if ((status == 124)); then
    echo "FAIL: pluginval did not finish in 15 minutes"; exit 1
fi
if ((status > 1)) || ! grep -qE '^(SUCCESS|\*\*\* FAILED)' "$log"; then
    echo "FAIL: pluginval ended abnormally (status $status); last lines:"; tail -n 15 "$log"; exit 1
fi
if [[ -n $unexpected ]]; then
    echo "FAIL: failures that are not known JUCE quirks:"; echo "$unexpected"; exit 1
fi
if ((status == 1)) && [[ -z $failures ]]; then
    echo "FAIL: pluginval failed without naming a failure; last lines:"; tail -n 15 "$log"; exit 1
fi
echo "PASS ($([[ -n $failures ]] && echo "only known JUCE quirks" || echo "SUCCESS"))"
