#!/usr/bin/env bash
# lv2lint on a built LV2 bundle, seeing only the LV2 core bundles and that bundle: passes when
# no check fails (warnings and notes are printed, not judged).
# Usage: lv2lint-run.sh LV2LINT LV2SPECS BUNDLE URI LOG
set -euo pipefail
lv2lint=$1 lv2specs=$2 bundle=$3 uri=$4 log=$5
[[ -x $lv2lint ]] || { echo "lv2lint not built: $lv2lint"; exit 77; }
mkdir -p "$(dirname "$log")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -a "$bundle" "$scratch/"
status=0
LV2_PATH="$lv2specs:$scratch" "$lv2lint" -Mpack -Sall -I "$scratch/$(basename "$bundle")/" "$uri" > "$log" 2>&1 || status=$?
fails=$(grep -c '\[FAIL\]' "$log" || true)
echo "status $status, $fails FAIL, $(grep -c '\[WARN\]' "$log" || true) WARN, $(grep -c '\[NOTE\]' "$log" || true) NOTE"
grep -A2 -E '\[(FAIL|WARN)\]' "$log" || true
grep -q '\[PASS\]  Plugin Instantiation' "$log" || { echo "FAIL: lv2lint did not instantiate the plug-in"; exit 1; }
[[ $status -eq 0 && $fails -eq 0 ]]
