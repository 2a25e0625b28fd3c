-- Drives one headless Ardour session (ardour7-lua, "None (Dummy)" backend) with the plug-in on a
-- stereo track, and appends what Ardour and the plug-in hold to the file RECORDS (not stdout,
-- where Ardour's and the plug-in's own messages could break into a line), as tab-separated
-- records:
--   ardour  CASE STAGE LABEL VALUE   every control Ardour has for the plug-in, in Ardour's units
--   api     CASE STAGE LABEL VALUE   ARDOUR.LuaAPI.get_plugin_insert_param for each control parameter
--                                    index (VST3 parameters; for LV2 only its control ports)
--   state   CASE STAGE ID VALUE      the plug-in's own saved state (its PARAMS tree), in its units;
--                                    JUCE plug-ins only (state error otherwise)
--   default CASE STAGE LABEL VALUE   (insert only) the default Ardour has for each control
--   session CASE STAGE ATTRIBUTE VALUE   attributes of the plug-in's element in the .ardour file
--   done    CASE MODE                the step ran to its end
-- Each stage saves a snapshot named after it, so that the plug-in's state is read back as Ardour
-- stored it.
--
-- usage:
--   ardour7-lua session.lua create RECORDS FORMAT DIR NAME CASE PRESET PAUSE_MS SETTLE_MS LABEL=VALUE...
--     new session; the plug-in inserted; PRESET loaded; after PAUSE_MS (0: at once) the controls
--     LABEL set to VALUE (Ardour's units); saved after SETTLE_MS.
--   ardour7-lua session.lua reopen RECORDS DIR NAME CASE SETTLE_MS
--     the saved session opened again, in this new process.
--   ardour7-lua session.lua insert RECORDS URI DIR NAME CASE SETTLE_MS
--     new session with the LV2 plug-in URI (any) inserted; its records after SETTLE_MS.
-- FORMAT is vst3 or lv2.

local VST3_NAME = "Velmora"
local LV2_URI = "https://plugins.zorvane.audio/velmora"

local mode = arg[1]
local records = assert(io.open(arg[2], "a"))
local case = mode == "reopen" and arg[5] or arg[6]

local function out(...)
    records:write(table.concat({ ... }, "\t"), "\n")
    records:flush()
end

-- Lets the engine run process cycles for a while.
local function settle(ms)
    if ms > 0 then
        ARDOUR.LuaAPI.usleep(ms * 1000)
    end
end

local function read_file(path)
    local f = assert(io.open(path, "rb"))
    local text = f:read("a")
    f:close()
    return text
end

-- Standard base64 (VST3 state in the .ardour file).
local B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local function base64_decode(text)
    local bytes, acc, bits = {}, 0, 0
    for c in text:gmatch("[%w%+/]") do
        acc = ((acc << 6) | (B64:find(c, 1, true) - 1)) & 0xffffff
        bits = bits + 6
        if bits >= 8 then
            bits = bits - 8
            bytes[#bytes + 1] = string.char((acc >> bits) & 0xff)
        end
    end
    return table.concat(bytes)
end

-- JUCE's own base64 ("SIZE.chars", six bits a char, least significant first), which the LV2
-- wrapper stores as the plug-in's state string.
local JUCE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local function juce_base64_decode(text)
    local size, chars = text:match("^(%d+)%.(.*)$")
    local bytes, acc, bits = {}, 0, 0
    for c in chars:gmatch(".") do
        local v = JUCE64:find(c, 1, true)
        if v then
            acc = acc | ((v - 1) << bits)
            bits = bits + 6
            while bits >= 8 do
                bytes[#bytes + 1] = string.char(acc & 0xff)
                acc, bits = acc >> 8, bits - 8
            end
        end
    end
    return table.concat(bytes):sub(1, tonumber(size))
end

-- The plug-in's state is JUCE's binary XML: "VC2!", a 32-bit length, then the XML text.
local function record_plugin_state(case, stage, blob)
    local at = blob:find("VC2!", 1, true)
    if not at then
        out("state", case, stage, "error", "no plug-in state found")
        return
    end
    local length = string.unpack("<I4", blob, at + 4)
    local xml = blob:sub(at + 8, at + 7 + length)
    local root = xml:match("<PARAMS([^>]*)>") or ""
    for key, value in root:gmatch('([%w_]+)="([^"]*)"') do
        out("state", case, stage, key, value)
    end
    -- Parameters of the live settings only, not those kept in the machine slots.
    local live = xml:gsub("<MACHINE_AB.-</MACHINE_AB>", "")
    for id, value in live:gmatch('<PARAM id="([^"]+)" value="([^"]*)"') do
        out("state", case, stage, id, value)
    end
end

-- Reads back the snapshot just saved: the plug-in element's attributes and the plug-in's state,
-- inline for VST3, in the session's plugins/ folder for LV2.
local function record_saved(case, stage, dir, snapshot)
    local xml = read_file(dir .. "/" .. snapshot .. ".ardour")
    local id, type
    for attributes in xml:gmatch("<Processor ([^>]*)>") do
        local t = attributes:match(' type="([^"]*)"')
        if t == "vst3" or t == "lv2" then
            id, type = attributes:match('^id="(%d+)"'), t
            break
        end
    end
    if not id then
        out("session", case, stage, "error", "no plug-in processor in " .. snapshot .. ".ardour")
        return
    end
    local element = xml:match("<" .. type .. "( [^>]*)>") or ""
    for key, value in element:gmatch('([%w%-]+)="([^"]*)"') do
        out("session", case, stage, key, value)
    end
    if type == "vst3" then
        local chunk = xml:match("<chunk>([^<]*)</chunk>")
        record_plugin_state(case, stage, chunk and base64_decode(chunk) or "")
    else
        local state_dir = element:match('state%-dir="([^"]*)"')
        local path = dir .. "/plugins/" .. id .. "/" .. (state_dir or "?") .. "/state.ttl"
        -- A plug-in without LV2 state has no state.ttl. JUCE names its state property after the
        -- plug-in's URI: <URI:StateString>.
        local f = io.open(path, "rb")
        local ttl = f and f:read("a") or ""
        if f then
            f:close()
        end
        local text = ttl:match(':StateString> "([^"]*)"') or ""
        record_plugin_state(case, stage, text ~= "" and juce_base64_decode(text) or "")
    end
end

-- Ardour's controls of the plug-in by label (VST3 parameters, LV2 ports and patch properties).
local function controls_of(insert)
    local automatable = insert:to_automatable()
    local list = {}
    for param in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(param, false)
        if not control:isnil() then
            list[#list + 1] = { label = control:desc().label, control = control }
        end
    end
    return list
end

local function find_control(controls, label)
    for _, c in ipairs(controls) do
        if c.label == label then
            return c.control
        end
    end
    error("Ardour has no control labelled '" .. label .. "' for the plug-in")
end

-- One stage: every value Ardour gives for the plug-in, then a snapshot named after the stage,
-- read back.
local function report(case, stage, insert, dir)
    for _, c in ipairs(controls_of(insert)) do
        out("ardour", case, stage, c.label, string.format("%.6f", c.control:get_value()))
    end
    local plugin = insert:plugin(0)
    for which = 0, plugin:parameter_count() - 1 do
        local id, found = plugin:nth_parameter(which, false)
        if not found[2] then
            break
        end
        if plugin:parameter_is_input(id) then
            local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, which, false)
            out("api", case, stage, plugin:parameter_label(id), string.format("%.6f", value))
        end
    end
    local preset = plugin:last_preset()
    out("ardour", case, stage, "last preset", preset.valid and preset.label or "")
    -- Ardour 7.3 crashes now and then while saving: the runner then repeats the whole step.
    assert(Session:save_state(stage, false, false, false) == 0, "saving snapshot " .. stage .. " failed")
    record_saved(case, stage, dir, stage)
end

local function start_engine()
    assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
    assert(AudioEngine:start() == 0, "the dummy backend did not start")
end

-- A new session with the plug-in (VST3 by name, LV2 by URI) on a stereo track, reported once
-- the engine has run for SETTLE_MS.
local function new_session_with(plugin_type, plugin_id, dir, name, settle_ms)
    start_engine()
    assert(create_session(dir, name, 48000), "could not create session " .. dir)
    local track = Session:new_audio_track(2, 2, nil, 1, "Reverb", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true):front()
    local proc = ARDOUR.LuaAPI.new_plugin(Session, plugin_id, plugin_type, "")
    assert(not proc:isnil(), "Ardour did not find the plug-in " .. plugin_id)
    assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in could not be inserted")
    local insert = proc:to_insert()
    settle(settle_ms)
    report(case, "inserted", insert, dir)
    return insert
end

if mode == "create" then
    local format, dir, name, preset_label = arg[3], arg[4], arg[5], arg[7]
    local pause_ms, settle_ms = tonumber(arg[8]), tonumber(arg[9])
    local insert
    if format == "vst3" then
        insert = new_session_with(ARDOUR.PluginType.VST3, VST3_NAME, dir, name, settle_ms)
    else
        insert = new_session_with(ARDOUR.PluginType.LV2, LV2_URI, dir, name, settle_ms)
    end

    -- The controls to change are looked up first: with no pause, they are set within the same
    -- process cycle as the preset load wherever the engine allows.
    local controls, changes = controls_of(insert), {}
    for i = 10, #arg do
        local label, value = arg[i]:match("^(.-)=([^=]*)$")
        changes[#changes + 1] = { control = find_control(controls, label), value = tonumber(value) }
    end
    local plugin = insert:plugin(0)
    local preset = plugin:preset_by_label(preset_label)
    assert(preset and preset.valid, "Ardour lists no preset '" .. preset_label .. "'")
    out("ardour", case, "preset", "preset uri", preset.uri)
    assert(plugin:load_preset(preset), "Ardour could not load preset '" .. preset_label .. "'")
    if pause_ms > 0 then
        settle(pause_ms)
        report(case, "preset", insert, dir)
    end
    for _, change in ipairs(changes) do
        change.control:set_value(change.value, PBD.GroupControlDisposition.NoGroup)
    end
    settle(settle_ms)
    report(case, "live", insert, dir)
    assert(Session:save_state("", false, false, false) == 0, "saving the session failed")
    close_session()
elseif mode == "reopen" then
    local dir, name, settle_ms = arg[3], arg[4], tonumber(arg[6])
    start_engine()
    assert(load_session(dir, name), "could not open session " .. dir)
    local proc = Session:route_by_name("Reverb"):nth_plugin(0)
    assert(not proc:isnil(), "the reopened session has no plug-in on its track")
    settle(settle_ms)
    report(case, "reopened", proc:to_insert(), dir)
    close_session()
elseif mode == "insert" then
    local uri, dir, name, settle_ms = arg[3], arg[4], arg[5], tonumber(arg[7])
    local insert = new_session_with(ARDOUR.PluginType.LV2, uri, dir, name, settle_ms)
    for _, c in ipairs(controls_of(insert)) do
        out("default", case, "inserted", c.label, string.format("%.6f", c.control:desc().normal))
    end
    close_session()
else
    error("mode must be create, reopen or insert")
end
out("done", case, mode)
records:close()
