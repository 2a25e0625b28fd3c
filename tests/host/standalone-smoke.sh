#!/usr/bin/env bash
# Starts the Standalone application on the current display and checks that it keeps running
# (no sound card is needed). Skipped (77) when there is no display.
set -u
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
[ -x "$app" ] || { echo "missing $app"; exit 1; }
home=$(mktemp -d)
HOME="$home" timeout 6 "$app" > "$home/log.txt" 2>&1
rc=$?
cat "$home/log.txt"
rm -rf "$home"
# 124: still running when the timeout stopped it, which is what a healthy app does.
[ "$rc" -eq 124 ] && exit 0
echo "the Standalone application exited early with status $rc"
exit 1
