#!/usr/bin/env bash
# A scripted session in the Standalone application: click the "ROOMS" bank key, then key "3",
# and check that the display's program line and the key changed on screen. The screenshots
# stay in the artefact folder. Skipped (77) without a display, xdotool or ImageMagick.
set -u
app="$1"
artefacts="$2"
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
command -v xdotool > /dev/null && command -v import > /dev/null || { echo "xdotool or ImageMagick missing: skipped"; exit 77; }
[ -x "$app" ] || { echo "missing $app"; exit 1; }

# The editor's default size on a first start, and its design size.
editor_w=480 editor_h=317 design_w=600

home=$(mktemp -d)
mkdir -p "$artefacts"
HOME="$home" "$app" > "$home/log.txt" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; rm -rf "$home"; }
trap cleanup EXIT

wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[ -n "$wid" ] || { echo "the Standalone window did not appear"; cat "$home/log.txt"; exit 1; }
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$wid")"

# The editor fills the window's bottom, inside an even border.
border=$(( (WIDTH - editor_w) / 2 ))
origin_x=$border
origin_y=$(( HEIGHT - border - editor_h ))
# Window pixel of a panel point given in design units.
at() { echo "$(( origin_x + $1 * editor_w / design_w )) $(( origin_y + $2 * editor_w / design_w ))"; }
# A crop geometry of a panel rectangle given in design units.
crop() { echo "$(( $3 * editor_w / design_w ))x$(( $4 * editor_w / design_w ))+$(( origin_x + $1 * editor_w / design_w ))+$(( origin_y + $2 * editor_w / design_w ))"; }

import -window "$wid" "$artefacts/standalone-before.png"
read -r x y <<< "$(at 334 267)" # "ROOMS"
xdotool mousemove --window "$wid" "$x" "$y" click 1
sleep 0.4
read -r x y <<< "$(at 403 159)" # "3"
xdotool mousemove --window "$wid" "$x" "$y" click 1
sleep 0.6
import -window "$wid" "$artefacts/standalone-session.png"

kill -0 "$pid" 2> /dev/null || { echo "the Standalone application died during the session"; cat "$home/log.txt"; exit 1; }

changed() {
    local geometry=$1 a b
    a=$(convert "$artefacts/standalone-before.png" -crop "$geometry" +repage ppm:- | md5sum)
    b=$(convert "$artefacts/standalone-session.png" -crop "$geometry" +repage ppm:- | md5sum)
    [ "$a" != "$b" ]
}
status=0
changed "$(crop 32 22 268 30)" || { echo "the program line did not change"; status=1; }
changed "$(crop 32 54 268 28)" || { echo "the bank line did not change"; status=1; }
changed "$(crop 369 142 68 34)" || { echo "key 3 did not light"; status=1; }
[ $status -eq 0 ] && echo "program line, bank line and key changed; screenshots in $artefacts"
exit $status
