#!/usr/bin/env bash
# Runs the LV2 in jalv, an independent LV2 host, on a private JACK server with the dummy backend:
# a metronome client feeds it, its output goes to the dummy playback ports and is recorded for a
# while. Two or more factory presets are applied through jalv's console while the audio runs.
# After the run jalv must be alive with its ports, answer its console and quit cleanly.
# Skipped (77) when jalv, jackd or the JACK tools are missing.
# usage: jalv-run.sh JALV JACKD LV2_FOLDER URI PRESET_URI PRESET_LABEL [PRESET_URI PRESET_LABEL]...
set -u
jalv="$1" jackd="$2" folder="$3" uri="$4"
shift 4

run_seconds=30
record_seconds=4
rate=48000
period=256
client=velmora

for tool in "$jalv" "$jackd"; do
    [ -x "$tool" ] || { echo "$tool missing: skipped"; exit 77; }
done
for tool in jack_lsp jack_connect jack_metro jack_rec jack_wait; do
    command -v "$tool" > /dev/null || { echo "$tool missing: skipped"; exit 77; }
done
[ $# -ge 4 ] && [ $(($# % 2)) -eq 0 ] || { echo "give at least two presets, each as URI and label"; exit 2; }

# JACK keeps one registry of servers per machine in /dev/shm with room for eight, and a server
# that ends without unregistering keeps its place under its name until a server of the same name
# starts. Where a mount namespace may be made, the run gets a private /dev/shm: no stale entry,
# no other JACK server and no leftover of ours can matter, and nothing of the run outlives it.
if [ -z "${VELMORA_JACK_PRIVATE_SHM:-}" ] && unshare --mount --propagation private true 2> /dev/null; then
    export VELMORA_JACK_PRIVATE_SHM=1
    exec unshare --mount --propagation private \
        bash -c 'mount -t tmpfs -o mode=1777 velmora-jack-shm /dev/shm 2> /dev/null; exec bash "$0" "$@"' \
        "$0" "$jalv" "$jackd" "$folder" "$uri" "$@"
fi

work=$(mktemp -d)
# A server name of our own, so that no real JACK server is ever touched. It is the same every
# run, so that where /dev/shm is shared, a run reclaims the registry place an earlier one left.
export JACK_DEFAULT_SERVER="velmora-test"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$folder"
pids=()
cleanup() {
    exec 3>&- 2> /dev/null
    # Clients first, the server last, so that the server sees them leave and unregisters cleanly.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null
        wait "${pids[i]}" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- jalv output (end) ---"; tail -n 40 "$work/jalv.log" 2> /dev/null
    echo "--- jackd output ---"; cat "$work/jackd.log" 2> /dev/null
    exit 1
}

# Without a private /dev/shm, the registry may be full of servers that ended without
# unregistering. When no JACK server runs anywhere on the machine, all it holds is stale: it is
# removed and JACK starts it afresh, as after a reboot.
registry=/dev/shm/jack-shm-registry
if [ -f "$registry" ] && ! pgrep -x 'jackd|jackdbus' > /dev/null; then
    echo "no JACK server runs: clearing the stale JACK server registry"
    rm -f "$registry"
fi
"$jackd" --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" > "$work/jackd.log" 2>&1 &
pids+=($!)
timeout 10 jack_wait -w -t 10 > /dev/null 2>&1 || fail "the dummy JACK server did not start"

# jalv reads console commands from a pipe this script alone writes to (started before the pipe
# is opened here, jalv holds no writing end itself); closing it ends jalv's input and jalv quits.
# Line-buffered, so that its answers can be read while it runs.
mkfifo "$work/console"
stdbuf -oL -eL "$jalv" -x -n "$client" "$uri" < "$work/console" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3> "$work/console"

ports="$client:audio_in_1 $client:audio_in_2 $client:audio_out_1 $client:audio_out_2"
ports_exist() {
    local listed
    listed=$(jack_lsp 2> /dev/null) || return 1
    for port in $ports; do grep -qxF "$port" <<< "$listed" || return 1; done
}
for _ in $(seq 50); do ports_exist && break; sleep 0.2; done
ports_exist || fail "jalv's audio ports did not appear"

# The signal: a metronome's short sine bursts, 120 a minute.
jack_metro -n metro -b 120 -f 880 -A 0.5 -D 40 > "$work/metro.log" 2>&1 3>&- &
pids+=($!)
for _ in $(seq 25); do jack_lsp 2> /dev/null | grep -qxF "metro:120_bpm" && break; sleep 0.2; done
for connection in "metro:120_bpm $client:audio_in_1" "metro:120_bpm $client:audio_in_2" \
    "$client:audio_out_1 system:playback_1" "$client:audio_out_2 system:playback_2"; do
    jack_connect $connection || fail "jack_connect $connection"
done
started=$SECONDS

# jalv lists the factory presets it found; each one given must be there under its label.
echo "presets" >&3
sleep 1
while [ $# -gt 0 ]; do
    preset="$1" label="$2"
    shift 2
    grep -qF "$preset ($label)" "$work/jalv.log" || fail "jalv does not list $preset ($label)"
    # Applying a preset pauses jalv's audio, restores the state into the plug-in and prints the
    # controls; the next command shows the console is still served afterwards.
    lines_before=$(wc -l < "$work/jalv.log")
    echo "preset $preset" >&3
    echo "help" >&3
    sleep 4
    kill -0 "$jalv_pid" 2> /dev/null || fail "jalv ended after preset $label"
    applied=$(tail -n +"$((lines_before + 1))" "$work/jalv.log")
    grep -qi -e "error" -e "fail" <<< "$applied" && fail "jalv reported an error for preset $label"
    grep -q "velmora_rtm = " <<< "$applied" || fail "jalv did not apply preset $label (no controls printed)"
    grep -q "preset URI" <<< "$applied" || fail "jalv's console stopped answering after preset $label"
    echo "preset $label applied"
done

# The output carries sound: a recording of jalv's output ports is not all zero.
remaining=$((run_seconds - (SECONDS - started) - record_seconds))
[ "$remaining" -gt 0 ] && sleep "$remaining"
jack_rec -f "$work/out.wav" -d "$record_seconds" -b 16 "$client:audio_out_1" "$client:audio_out_2" > "$work/rec.log" 2>&1 \
    || fail "jack_rec could not record jalv's output: $(cat "$work/rec.log")"
# The header is well under 512 bytes; the rest is 16-bit samples.
nonzero=$(tail -c +513 "$work/out.wav" | tr -d '\0' | wc -c)
[ "$nonzero" -gt 0 ] || fail "jalv's output was silent for ${record_seconds} s"

kill -0 "$jalv_pid" 2> /dev/null || fail "jalv ended during the run"
ports_exist || fail "jalv's ports are gone after $((SECONDS - started)) s"
echo "jalv ran $((SECONDS - started)) s with its ports; output recorded ($nonzero non-zero bytes)"

# End of input: jalv quits by itself.
exec 3>&-
for _ in $(seq 50); do kill -0 "$jalv_pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$jalv_pid" 2> /dev/null && fail "jalv did not quit at the end of its input"
wait "$jalv_pid"
status=$?
[ "$status" -eq 0 ] || fail "jalv exited with status $status"
echo "jalv quit cleanly"
