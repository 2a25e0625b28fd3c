#!/usr/bin/env bash
# Steinberg's VST3 validator on a built bundle: passes when it ends normally with no failed test.
# Usage: vst3-validator-run.sh VALIDATOR BUNDLE LOG [validator options...]
set -euo pipefail
validator=$1 bundle=$(realpath "$2") log=$3
shift 3
[[ -x $validator ]] || { echo "VST3 validator not built: $validator"; exit 77; }
mkdir -p "$(dirname "$log")"
status=0
"$validator" "$@" "$bundle" > "$log" 2>&1 || status=$?
result=$(grep -E 'Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1 || true)
echo "status $status: ${result:-no result line}"
[[ $status -eq 0 && $result =~ ", 0 tests failed" ]]
