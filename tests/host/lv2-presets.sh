#!/usr/bin/env bash
# Checks the presets an LV2 host library finds for the plug-in: the expected number, each name
# once, the given names among them.
# usage: lv2-presets.sh LV2INFO LV2_FOLDER URI COUNT NAME...
set -euo pipefail
lv2info="$1" folder="$2" uri="$3" count="$4"
shift 4
presets=$(LV2_PATH="$folder" "$lv2info" "$uri" \
    | awk '/^\tPresets:/ { inside = 1; next } /^[[:space:]]*$/ { inside = 0 } inside { sub(/^[[:space:]]+/, ""); print }')
found=$(printf '%s\n' "$presets" | grep -c . || true)
distinct=$(printf '%s\n' "$presets" | grep . | sort -u | wc -l)
if [ "$found" -ne "$count" ] || [ "$distinct" -ne "$count" ]; then
    echo "expected $count distinct presets, lv2info lists $found ($distinct distinct):"
    printf '%s\n' "$presets"
    exit 1
fi
for name in "$@"; do
    if ! printf '%s\n' "$presets" | grep -xF -- "$name" > /dev/null; then
        echo "preset '$name' missing"
        exit 1
    fi
done
echo "lv2info lists $found presets"
