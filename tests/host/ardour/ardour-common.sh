# Shared by the Ardour runners (sourced, not run): finds Ardour's Lua tool, sets up a private
# home and a work folder removed on exit, and runs session.lua steps with retries.
# The caller sets `here` (this folder) and may set `keep_items` (names in the work folder that
# VELMORA_ARDOUR_KEEP=DIR keeps). VELMORA_ARDOUR_LUA names another ardour7-lua.
# shellcheck shell=bash disable=SC2317 # cleanup is called by the trap

: "${here:?the caller sets here to this folder}"
ardour_lua=$(command -v "${VELMORA_ARDOUR_LUA:-ardour7-lua}" || true)
[ -n "$ardour_lua" ] || { echo "${VELMORA_ARDOUR_LUA:-ardour7-lua} missing: skipped"; exit 77; }

attempts=3
step_timeout=120

work=$(mktemp -d /tmp/velmora-ardour.XXXXXX)
child=""
cleanup() {
    if [ -n "$child" ]; then
        kill "$child" 2> /dev/null || true
        wait "$child" 2> /dev/null || true
    fi
    if [ -n "${VELMORA_ARDOUR_KEEP:-}" ] && [ -n "${keep_items:-}" ]; then
        mkdir -p "$VELMORA_ARDOUR_KEEP"
        for item in $keep_items; do
            cp -a "$work/$item" "$VELMORA_ARDOUR_KEEP/" 2> /dev/null || true
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Ardour keeps its configuration and plug-in cache in a private home and sees plug-ins only in
# the work folder, as copies (a rebuild cannot swap a binary mid-run).
mkdir -p "$work/home" "$work/vst3" "$work/lv2" "$work/sessions"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" VST3_PATH="$work/vst3" LV2_PATH="$work/lv2"
records="$work/records.tsv"
: > "$records"

# The value of one record: KIND CASE STAGE KEY.
record() {
    awk -F '\t' -v k="$1" -v c="$2" -v s="$3" -v key="$4" '$1 == k && $2 == c && $3 == s && $4 == key { v = $5 } END { print v }' "$records"
}

# Whether two numbers agree within a tolerance: EXPECTED GOT TOLERANCE (empty never agrees).
agrees() {
    [ -n "$1" ] && [ -n "$2" ] && awk -v e="$1" -v g="$2" -v t="$3" 'BEGIN { d = e - g; exit !(d <= t + 1e-9 && -d <= t + 1e-9) }'
}

# Runs one session.lua step until it completes and appends its records. Ardour 7.3's headless
# runner crashes now and then (mostly while saving, with or without a plug-in): such a run is
# repeated; an error of the script is not. RESET is run before each attempt to lay the session
# folder anew.
run_step() { # CASE RESET MODE ARGS...
    local name="$1" reset="$2" mode="$3" attempt rc log="$work/step.log" step_records="$work/step.tsv"
    shift 3
    for ((attempt = 1; attempt <= attempts; attempt++)); do
        "$reset"
        : > "$step_records"
        rc=0
        timeout "$step_timeout" "$ardour_lua" "$here/session.lua" "$mode" "$step_records" "$@" > "$log" 2>&1 &
        child=$!
        wait "$child" || rc=$?
        child=""
        if [ "$rc" -eq 0 ] && grep -q "^done	" "$step_records"; then
            cat "$step_records" >> "$records"
            return 0
        fi
        grep -q "^Error:" "$log" && break
        printf 'retry\t%s\t%s\tattempt %d ended with status %d\n' "$name" "$mode" "$attempt" "$rc"
    done
    printf 'error\t%s\t%s\tdid not complete\n' "$name" "$mode"
    tail -n 5 "$log" | sed "s/^/error\t$name\t$mode\t/"
    return 1
}
