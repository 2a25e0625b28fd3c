#!/usr/bin/env bash
# Checks that a plug-in binary defines exactly the given dynamic symbols (its host entry points).
# usage: exported-symbols.sh LIBRARY SYMBOL...
set -euo pipefail
library="$1"
shift
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$library" | awk 'NF >= 3 { print $3 }' | sort)
if [ "$actual" != "$expected" ]; then
    echo "$library: exported symbols differ from its entry points"
    diff <(echo "$expected") <(echo "$actual") | c++filt | head -40
    exit 1
fi
echo "$library exports only: $(echo $actual)"
