#!/usr/bin/env bash
# The tools' manual pages say what their --help says, line for line (words compared, as the page
# sets them in its own lines), show the version, and give every example the README gives for them.
# Usage: man-pages.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
command -v man > /dev/null || { echo "no man: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# A text as one line of words: the page's hyphenation, bold and line breaks do not count.
words() { col -b | tr -s ' \t\n' ' ' | sed 's/\xe2\x80\x90/-/g'; }

for tool in velmora-render velmora-snapshot; do
    page="$build/desktop-files/$tool.1"
    [ -f "$page" ] || fail "no manual page $page (help2man missing?)"
    text=$(MANWIDTH=2000 man -l "$page" 2> /dev/null | words)
    grep -qF "$version" <<< "$text" || fail "$tool's page does not show version $version"
    while IFS= read -r line; do
        # The usage lines stand in the SYNOPSIS without their "Usage:" and "or:".
        line=$(sed -E 's/^(Usage|  or):? +//' <<< "$line" | words)
        [ -z "${line// /}" ] && continue
        grep -qF -- "$line" <<< "$text" || fail "$tool's page lacks a line of --help: '$line'"
    done < <("$build/tools/$tool" --help)
    examples=0
    while IFS= read -r example; do
        command=$(sed -E 's/ +#.*$//' <<< "$example" | words)
        grep -qF -- "$command" <<< "$text" || fail "$tool's page lacks the README's example '$command'"
        examples=$((examples + 1))
    done < <(awk '/^```/ { inside = !inside; next } inside' "$source/README.md" | grep "^$tool ")
    [ "$examples" -gt 0 ] || fail "the README gives no example of $tool"
    echo "$tool: --help and $examples README examples on the page"
done
page="$build/desktop-files/velmora.1.gz"
MANWIDTH=2000 man -l "$page" 2> /dev/null | grep -qF "$version" || fail "velmora's page does not show version $version"
echo "manual pages: ok"
