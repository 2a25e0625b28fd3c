#!/usr/bin/env bash
# The reference pages made from the code are what the code makes now: each is written again into
# a scratch folder and must equal the page in docs/. After a change, run the command named in
# the failure and commit the page.
# Usage: reference-pages.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/velmora-docs" parameters "$work/parameters.md"
"$build/tools/velmora-docs" programs "$work/programs.md" "$source/docs/cpu-table.md"
status=0
for page in parameters programs; do
    if ! diff -u "$source/docs/$page.md" "$work/$page.md"; then
        echo "FAIL: docs/$page.md is not what the code makes; run: build/tools/velmora-docs $page docs/$page.md" \
            "$([ "$page" = programs ] && echo docs/cpu-table.md)" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1
echo "reference pages: in step"
