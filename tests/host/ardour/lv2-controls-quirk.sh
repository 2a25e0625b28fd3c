#!/usr/bin/env bash
# Shows, on any LV2 plug-in, what Ardour 7.3 (headless, "None (Dummy)" backend) makes of a
# JUCE 7.0.5 plug-in's parameters, which are LV2 patch properties: the plug-in is inserted on a
# stereo track, and once the engine has run, Ardour's control labelled PARAMETER is read. The
# quirk is that the control shows 0 while the plug-in holds EXPECTED_VALUE (JUCE sends patch:Set
# only for parameters that change and ignores patch:Get; Ardour's control does not take them).
# Where the bundle's Turtle names the parameter as JUCE writes it (plug:ID), the plug-in's own
# saved state must hold EXPECTED_VALUE too, so the comparison is with what it really holds.
#
# usage: lv2-controls-quirk.sh BUNDLE URI PARAMETER EXPECTED_VALUE
#   e.g. the trivial JUCE plug-in: ... VelmoraJuceControl.lv2 URI Time 2.0 (its default);
#        Velmora: ... Velmora.lv2 URI "Reverb Time" 2.19 (program 0, loaded at construction).
# Prints the parameter's records (ardour, default, state) and
#   quirk PARAMETER ardour=A default=D plug-in=P SHOWN|ABSENT TEXT
#   time  quirk SECONDS
# Exits 0 when the quirk shows (Ardour's control is 0, the plug-in holds EXPECTED_VALUE), 1 when
# it does not (Ardour shows the value: the quirk is gone; or anything else), 77 when Ardour is
# missing, 2 on a usage or set-up error or when Ardour did not complete. Values agree within
# 0.001. VELMORA_ARDOUR_KEEP=DIR keeps the session and records; VELMORA_ARDOUR_SETTLE_MS sets
# how long the engine runs after insertion (default 500).
# shellcheck disable=SC2317 # the session-folder reset is called indirectly
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -eq 4 ] || { echo "usage: $0 BUNDLE URI PARAMETER EXPECTED_VALUE"; exit 2; }
bundle="$1" uri="$2" parameter="$3" expected="$4"
# At 0 the quirk cannot be told from a control that follows the plug-in.
awk -v x="$expected" 'BEGIN { exit !(x == x + 0 && (x > 0.001 || x < -0.001)) }' \
    || { echo "EXPECTED_VALUE must be a number away from 0, not '$expected'"; exit 2; }

keep_items="sessions records.tsv"
# shellcheck source=ardour-common.sh
. "$here/ardour-common.sh"
[ -f "$bundle/manifest.ttl" ] || { echo "no LV2 bundle at $bundle"; exit 2; }
cp -a "$bundle" "$work/lv2/$(basename "$bundle")"

tolerance=0.001
started=$SECONDS
dir="$work/sessions/quirk"
new_session() { rm -rf "$dir"; }
run_step quirk new_session insert "$uri" "$dir" quirk quirk "${VELMORA_ARDOUR_SETTLE_MS:-500}" || exit 2

# The parameter's id as JUCE's LV2 wrapper writes it: "plug:ID a lv2:Parameter; rdfs:label ...".
# awk reads the files itself: in a pipe, its early exit could end the writer with SIGPIPE.
id=$(awk -v label="rdfs:label \"$parameter\"" '
    /^[^ \t@]/ { subject = $1; is_parameter = 0 }
    /a lv2:Parameter/ { is_parameter = 1 }
    is_parameter && subject ~ /^plug:/ && index($0, label) { print substr(subject, 6); exit }' "$bundle"/*.ttl)

awk -F '\t' -v p="$parameter" -v id="$id" '
    ($1 == "ardour" || $1 == "default") && $4 == p { print }
    $1 == "state" && ($4 == id || $4 == "error") { print }' "$records"

shown=$(record ardour quirk inserted "$parameter")
default=$(record default quirk inserted "$parameter")
held=""
[ -z "$id" ] || held=$(record state quirk inserted "$id")
[ -n "$shown" ] || { echo "Ardour has no control labelled '$parameter' for $uri"; exit 2; }

verdict() { # SHOWN|ABSENT TEXT
    printf 'quirk\t%s\tardour=%s\tdefault=%s\tplug-in=%s\t%s\t%s\n' "$parameter" "$shown" "$default" "${held:-not read}" "$1" "$2"
    printf 'time\tquirk\t%d\n' $((SECONDS - started))
}
if [ -n "$held" ] && ! agrees "$expected" "$held" "$tolerance"; then
    verdict ABSENT "the plug-in holds $held, not $expected: nothing shown"
    exit 1
fi
if agrees 0 "$shown" "$tolerance"; then
    verdict SHOWN "Ardour's control shows 0 where the plug-in holds ${held:-$expected}"
    exit 0
fi
if agrees "$expected" "$shown" "$tolerance"; then
    verdict ABSENT "Ardour's control shows the plug-in's $expected: the quirk is gone"
else
    verdict ABSENT "Ardour's control shows $shown, neither 0 nor the plug-in's $expected"
fi
exit 1
