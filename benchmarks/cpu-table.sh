#!/usr/bin/env bash
# Prints a Markdown table of what each factory program costs: instructions per stereo frame
# spent in HalcyraProcessor::processBlock, counted by callgrind (so the machine's load does not
# move them), and the realtime factor of a plain render (wall time, so it does). Then the same
# figures for a few LV2 reverbs a user might pick instead.
# Usage: benchmarks/cpu-table.sh [--no-peers]
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C # a '.' decimal point in EPOCHREALTIME and awk

readonly RATE=48000
readonly COUNT_SECONDS=2   # noise rendered under callgrind (some 50 times slower than native)
readonly WALL_SECONDS=5    # noise rendered natively for the wall time; starts with the counted 2 s
readonly WALL_REPEATS=7    # the best of these runs counts: other work on the machine only slows,
                           # and short runs often find a quiet moment
readonly STARTUP_FRAMES=16 # a render this short times start-up alone, which is subtracted
readonly JOBS=2            # callgrind runs at once
readonly ENTRY='HalcyraProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)'
readonly RENDERER=build/tools/velmora-render
readonly USAGE="usage: benchmarks/cpu-table.sh [--no-peers]"

peers=1
for arg in "$@"; do
    case "$arg" in
        --no-peers) peers=0 ;;
        -h | --help) echo "$USAGE"; exit 0 ;;
        *) echo "cpu-table.sh: unknown argument '$arg' ($USAGE)" >&2; exit 2 ;;
    esac
done

say() { echo "cpu-table.sh: $*" >&2; }
die() { say "error: $*"; exit 1; }

# Installs the Debian packages named that are missing (as root, or through sudo).
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq >&2 &&
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

install_missing valgrind python3 || die "could not install valgrind and python3"
# Others build in this tree too: one build at a time.
flock /tmp/velmora-build.lock bash scripts/build.sh velmora-render velmora-moving-render >&2 ||
    die "building velmora-render and velmora-moving-render failed"

if [ "$peers" -eq 1 ]; then
    install_missing gcc pkg-config liblilv-dev lilv-utils dragonfly-reverb-lv2 calf-plugins guitarix-lv2 ||
        { say "could not install the LV2 peers; leaving them out"; peers=0; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Deterministic stereo 16-bit noise: the counted input is the first COUNT_SECONDS of the timed one.
python3 - "$work" "$RATE" "$COUNT_SECONDS" "$WALL_SECONDS" "$STARTUP_FRAMES" <<'EOF'
import random, struct, sys, wave
folder, rate, count_s, wall_s, startup_frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(1)
full = 0x7FFF
data = struct.pack("<%dh" % (2 * rate * wall_s), *(rng.randint(-full // 2, full // 2) for _ in range(2 * rate * wall_s)))
for name, frames in (("count.wav", rate * count_s), ("wall.wav", rate * wall_s), ("startup.wav", startup_frames)):
    with wave.open(f"{folder}/{name}", "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data[: frames * 4])
EOF

# ---- Rows: every factory program, and the twin delay ----------------------------------------

programs=$("$RENDERER" --list-programs) || die "velmora-render --list-programs failed"
declare -A row_name
rows=()
while IFS=$'\t' read -r number _bank name; do
    rows+=("$number")
    row_name[$number]=$name
done <<< "$programs"
[ ${#rows[@]} -gt 0 ] || die "velmora-render lists no programs"
rows+=(td)
row_name[td]="Twin Delays (program 0, mode=Twin Delays)"

# Sets row_args to the renderer options that select ROW.
set_row_args() {
    if [ "$1" = td ]; then
        row_args=(--program 0 --set "mode=Twin Delays")
    else
        row_args=(--program "$1")
    fi
}

count_row() {
    local row_args
    set_row_args "$1"
    valgrind -q --tool=callgrind --callgrind-out-file="$work/$1.cg" --toggle-collect="$ENTRY" \
        "$RENDERER" --quiet --tail 0 "${row_args[@]}" "$work/count.wav" "$work/$1.out.wav" > "$work/$1.log" 2>&1
    rm -f "$work/$1.out.wav"
}

# Runs FUNCTION KEY for every key given, JOBS at a time; fails if any did.
run_parallel() {
    local fn=$1 running=0 failed=0 key
    shift
    for key in "$@"; do
        "$fn" "$key" &
        running=$((running + 1))
        if [ "$running" -ge "$JOBS" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    return "$failed"
}

# Instructions collected in a callgrind output file.
collected() { awk '/^summary:/ { print $2; found = 1; exit } END { if (!found) exit 1 }' "$1"; }

# The engine that ran, told by the functions that did work. The twin delay has no function of
# its own (it is inlined into the sample loop), so it is what is left.
engine_of() {
    if grep -qE '^c?fn=\([0-9]+\) orv::ReverbTank::process(Block|ChunkSample)?\(' "$1"; then
        echo reverb
    elif grep -qE '^c?fn=\([0-9]+\) orv::EffectsEngine::process(Block)?\(' "$1"; then
        echo effects
    else
        echo "twin delay"
    fi
}

# Wall seconds of the fastest of WALL_REPEATS runs of the command given.
best_wall() {
    local best="" start elapsed i
    for ((i = 0; i < WALL_REPEATS; ++i)); do
        start=$EPOCHREALTIME
        "$@" > /dev/null
        elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }')
        best=$(awk -v a="$elapsed" -v b="${best:-$elapsed}" 'BEGIN { print (a < b ? a : b) }')
    done
    echo "$best"
}

# Seconds of audio per wall second, from the audio length and wall seconds.
realtime() { awk -v s="$1" -v w="$2" 'BEGIN { if (w + 0 > 0) printf "%.1f×", s / w; else print "n/a" }'; }

say "counting ${#rows[@]} renders of $COUNT_SECONDS s under callgrind, $JOBS at a time"
run_parallel count_row "${rows[@]}" || true
declare -A instr engine rt
for row in "${rows[@]}"; do
    total=$(collected "$work/$row.cg" 2> /dev/null) ||
        die "callgrind run for row $row failed: $(tail -n 1 "$work/$row.log" 2> /dev/null)"
    instr[$row]=$(awk -v t="$total" -v f="$((RATE * COUNT_SECONDS))" 'BEGIN { printf "%.0f", t / f }')
    engine[$row]=$(engine_of "$work/$row.cg")
done

# Timed natively only now, with no callgrind competing for the cores.
say "timing ${#rows[@]} plain renders of $WALL_SECONDS s, best of $WALL_REPEATS"
for row in "${rows[@]}"; do
    set_row_args "$row"
    long=$(best_wall "$RENDERER" --quiet --tail 0 "${row_args[@]}" "$work/wall.wav" "$work/out.wav")
    short=$(best_wall "$RENDERER" --quiet --tail 0 "${row_args[@]}" "$work/startup.wav" "$work/out.wav")
    rt[$row]=$(realtime "$WALL_SECONDS" "$(awk -v l="$long" -v s="$short" 'BEGIN { print l - s }')")
done

# ---- Moving parameters: the same programs with one parameter automated at every block ------

readonly MOVER=build/benchmarks/velmora-moving-render
readonly MOVING_SECONDS=2 # velmora-moving-render's length
# Program, extra settings and the parameter moved ("-" none): what automation costs on a hall,
# the dearest effects program and the twin delay.
moving_rows=("0 - -" "0 - lev" "0 - mix" "0 - hfc" "0 - rtm" "0 - siz"
    "45 - -" "45 - lev" "45 - fxSpn" "45 - fxWan"
    "0 mode=Twin%Delays -" "0 mode=Twin%Delays lev" "0 mode=Twin%Delays tdFb1" "0 mode=Twin%Delays tdDly1")
declare -A moving_instr

count_moving() {
    local program setting param args
    read -r program setting param <<< "${moving_rows[$1]}"
    args=("$program")
    [ "$setting" != - ] && args+=(--set "${setting//%/ }")
    [ "$param" != - ] && args+=(--move "$param")
    valgrind -q --tool=callgrind --callgrind-out-file="$work/moving$1.cg" --toggle-collect="$ENTRY" \
        "$MOVER" "${args[@]}" > "$work/moving$1.log" 2>&1
}

say "counting ${#moving_rows[@]} renders with a moving parameter under callgrind"
run_parallel count_moving "${!moving_rows[@]}" || true
for i in "${!moving_rows[@]}"; do
    total=$(collected "$work/moving$i.cg" 2> /dev/null) ||
        die "callgrind run for moving row ${moving_rows[$i]} failed: $(tail -n 1 "$work/moving$i.log" 2> /dev/null)"
    moving_instr[$i]=$(awk -v t="$total" -v f="$((RATE * MOVING_SECONDS))" 'BEGIN { printf "%.0f", t / f }')
done

# ---- Peers: LV2 reverbs through a minimal host -----------------------------------------------

peer_names=("Dragonfly Plate" "Dragonfly Room" "Dragonfly Hall" "Calf Reverb" "zita-rev1 (guitarix)")
declare -A peer_uri=(
    ["Dragonfly Plate"]="urn:dragonfly:plate"
    ["Dragonfly Room"]="urn:dragonfly:room"
    ["Dragonfly Hall"]="https://github.com/michaelwillis/dragonfly-reverb"
    ["Calf Reverb"]="http://calf.sourceforge.net/plugins/Reverb"
    ["zita-rev1 (guitarix)"]="http://guitarix.sourceforge.net/plugins/gx_zita_rev1_stereo#_zita_rev1_stereo"
)
declare -A peer_instr peer_rt
host="$work/lv2-bench-host"

count_peer() {
    valgrind -q --tool=callgrind --callgrind-out-file="$work/peer$1.cg" --toggle-collect=run_blocks \
        "$host" "${peer_uri[${peer_names[$1]}]}" "$COUNT_SECONDS" > "$work/peer$1.out" 2> "$work/peer$1.log"
}

if [ "$peers" -eq 1 ]; then
    # shellcheck disable=SC2046 # pkg-config's flags are separate words
    if ! gcc -std=c11 -O2 -g -Wall -Wextra -Wpedantic -Werror -o "$host" benchmarks/lv2-bench-host.c \
        $(pkg-config --cflags --libs lilv-0) -lm >&2; then
        say "building the LV2 host failed; leaving the peers out"
        peers=0
    fi
fi
if [ "$peers" -eq 1 ]; then
    say "counting ${#peer_names[@]} LV2 reverbs under callgrind"
    run_parallel count_peer "${!peer_names[@]}" || true
    for i in "${!peer_names[@]}"; do
        name=${peer_names[$i]}
        frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$work/peer$i.out")
        if ! total=$(collected "$work/peer$i.cg" 2> /dev/null) || [ -z "$frames" ]; then
            say "$name: $(tail -n 1 "$work/peer$i.log")"
            peer_instr[$name]="failed"
            peer_rt[$name]="failed"
            continue
        fi
        peer_instr[$name]=$(awk -v t="$total" -v f="$frames" 'BEGIN { printf "%.0f", t / f }')
        # The host times its blocks alone, so no start-up is in this.
        best="" f=0
        for ((r = 0; r < WALL_REPEATS; ++r)); do
            line=$("$host" "${peer_uri[$name]}" "$WALL_SECONDS" 2> /dev/null) || continue
            s=$(sed -n 's/.*run_seconds=\([0-9.]*\).*/\1/p' <<< "$line")
            f=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' <<< "$line")
            best=$(awk -v a="$s" -v b="${best:-$s}" 'BEGIN { print (a < b ? a : b) }')
        done
        peer_rt[$name]=$(realtime "$(awk -v f="$f" -v r="$RATE" 'BEGIN { print f / r }')" "$best")
    done
fi

# ---- The table ----------------------------------------------------------------------------

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Instructions per stereo frame: callgrind's count inside \`HalcyraProcessor::processBlock\` over"
echo "$COUNT_SECONDS s of 48 kHz stereo noise (block 512, no tail). Realtime factor: seconds of audio per"
echo "wall second of a plain render of $WALL_SECONDS s of the same noise, best of $WALL_REPEATS, start-up subtracted,"
echo "reading and writing the files included (wall time: it depends on the machine and its load; here: $cpu)."
echo
echo "| # | Program | Engine | Instructions / frame | Realtime factor (wall) |"
echo "|---:|---|---|---:|---:|"
for row in "${rows[@]}"; do
    label=$row
    [ "$row" = td ] && label="—"
    echo "| $label | ${row_name[$row]} | ${engine[$row]} | ${instr[$row]} | ${rt[$row]} |"
done

# Prints "row" of the most expensive row of ENGINE.
max_row() {
    local best="" row
    for row in "${rows[@]}"; do
        [ "${engine[$row]}" = "$1" ] || continue
        if [ -z "$best" ] || [ "${instr[$row]}" -gt "${instr[$best]}" ]; then best=$row; fi
    done
    echo "$best"
}
summary_line() { # LABEL ROW
    if [ -n "$2" ]; then
        echo "| $1 | ${instr[$2]} | ${rt[$2]} |"
    else
        echo "| $1 | — | — |"
    fi
}

reverb_max=$(max_row reverb)
effects_max=$(max_row effects)
twin=$(max_row "twin delay")
echo
echo "| Summary | Instructions / frame | Realtime factor (wall) |"
echo "|---|---:|---:|"
summary_line "Reverb programs, max (${reverb_max:+$reverb_max ${row_name[$reverb_max]}})" "$reverb_max"
summary_line "Program 0 (${row_name[0]:-})" "0"
summary_line "Effects programs, max (${effects_max:+$effects_max ${row_name[$effects_max]}})" "$effects_max"
summary_line "Twin delay" "$twin"

echo
echo "Automation: the same count over $MOVING_SECONDS s of noise (block 512) with one parameter moved at every"
echo "block, as a host's automation moves it (a triangle sweep of ±5 % of its range), against the"
echo "same render with nothing moving (whose noise differs from the table's above by its seed only)."
echo
echo "| Program | Moving at every block | Instructions / frame | Cost of the movement |"
echo "|---|---|---:|---:|"
still=""
for i in "${!moving_rows[@]}"; do
    read -r program setting param <<< "${moving_rows[$i]}"
    label="$program ${row_name[$program]:-}"
    [ "$setting" != - ] && label="$label, ${setting//%/ }"
    if [ "$param" = - ]; then
        still=${moving_instr[$i]}
        echo "| $label | nothing | ${moving_instr[$i]} | — |"
    else
        echo "| $label | \`$param\` | ${moving_instr[$i]} | +$((moving_instr[$i] - still)) |"
    fi
done

if [ "$peers" -eq 1 ]; then
    echo
    echo "LV2 reverbs for comparison, default settings, the same measure (callgrind inside the"
    echo "host's block loop; realtime factor from the host's own timing of its blocks):"
    echo
    echo "| Plug-in | Instructions / frame | Realtime factor (wall) |"
    echo "|---|---:|---:|"
    for name in "${peer_names[@]}"; do
        echo "| $name | ${peer_instr[$name]} | ${peer_rt[$name]} |"
    done
fi
say "done in $SECONDS s"
