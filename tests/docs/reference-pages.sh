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
if ! diff -u "$source/docs/parameters.md" "$work/parameters.md"; then
    echo "FAIL: docs/parameters.md is not what the code makes; run: build/tools/velmora-docs parameters docs/parameters.md" >&2
    exit 1
fi
echo "reference pages: in step"
