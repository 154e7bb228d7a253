-- Makes one Ardour 7 session of the compatibility corpus (make-corpus.sh
-- runs it with ardour7-lua, once per format): a track "EQ" with Lumarin, a
-- few values set through Ardour's controls, an automated knob (MidGain) and
-- an automated switch (LF_In) in Play mode, saved. Then it plays the
-- automation once and writes what the plug-in held into VALUES:
--
--   state <the plug-in's saved state as the corpus writes it>
--   automation <parameter> <automation state> <sample>:<value> ...
--   play <from> <past> <start> <end> <parameter>=<value> ...
--
-- "play" lines: rolled from sample <from> until past <past> and stopped
-- anywhere in <start>..<end> (a flat stretch of every automated lane), the
-- plug-in holds those values. tests/daw/compat-session.lua checks the same
-- with a later build.
--
-- Environment: FORMAT (VST3 or LV2), SESSION_DIR, SESSION_NAME, VALUES,
-- STATE_LUA (tests/daw/lumarin-state.lua).

local L = dofile (assert (os.getenv ("STATE_LUA"), "STATE_LUA?"))
local format = assert (os.getenv ("FORMAT"), "FORMAT?")
local dir = assert (os.getenv ("SESSION_DIR"), "SESSION_DIR?")
local name = assert (os.getenv ("SESSION_NAME"), "SESSION_NAME?")
local values_file = assert (os.getenv ("VALUES"), "VALUES?")

local rate = 48000
local function fail (what) print ("FAIL " .. format .. ": " .. what); print ("failed"); os.exit (1) end

AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, name, rate)
assert (s, "could not create a session in " .. dir)

local track = s:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true, false):front ()
local p
if format == "VST3" then
  p = ARDOUR.LuaAPI.new_plugin (s, "Lumarin", ARDOUR.PluginType.VST3, "")
else
  p = ARDOUR.LuaAPI.new_plugin (s, "urn:qorv:lumarin", ARDOUR.PluginType.LV2, "")
end
if p:isnil () then fail ("Ardour did not find Lumarin") end
track:add_processor_by_index (p, 0, nil, true)
local insert = p:to_insert ()
local controls = L.controls_of (insert)

-- Values away from their defaults, through Ardour's controls (normalised).
local settings = { LowGain = 0.75, HighFreq = 0.25, LPHP_In = 1, HighpassFreq = 0.25, Outgain = 0.375,
                   MidGain = 0.25, LF_In = 1 }
for n, v in pairs (settings) do
  local c = controls[L.key (n)]
  if not c then fail ("no control " .. n) end
  c:set_value (L.in_control_range (c, v), PBD.GroupControlDisposition.NoGroup)
end

-- The automated knob and switch: flat until 4 s, a step between 4 and
-- 4.1 s, flat again to 10 s (so where a stop lands within a flat stretch
-- does not matter). Their values at 0 are the ones set above, so a session
-- opened at 0 plays what it saved.
local lanes = { { "MidGain", 0.25, 0.75 }, { "LF_In", 1, 0 } }
local function at (seconds) return Temporal.timepos_t (math.floor (seconds * rate)) end
for _, lane in ipairs (lanes) do
  local c = controls[L.key (lane[1])]
  local al = c:alist ()
  al:clear_list ()
  al:add (at (0), L.in_control_range (c, lane[2]), false, false)
  al:add (at (4), L.in_control_range (c, lane[2]), false, false)
  al:add (at (4.1), L.in_control_range (c, lane[3]), false, false)
  al:add (at (10), L.in_control_range (c, lane[3]), false, false)
  c:set_automation_state (ARDOUR.AutoState.Play)
end

-- Saved once the plug-in holds every value set (the engine hands them over
-- in its next cycles).
local held, line, why
local function holds_settings ()
  s:save_state ("", false, false, false, false, false)
  held, why = L.held_in_saved_session (dir, name, insert:to_stateful ():id ():to_s ())
  if not held then return false end
  for n, v in pairs (settings) do
    if held[L.key (n)] ~= v then return false end
  end
  return true
end
if not L.wait_for (30, holds_settings) then
  fail ("the saved session never held the values set: " .. (why or "some differ"))
end
held, line = L.held_in_saved_session (dir, name, insert:to_stateful ():id ():to_s ())

local out = { "state " .. line }
for _, lane in ipairs (lanes) do
  local c = controls[L.key (lane[1])]
  local events = {}
  for ev in c:alist ():events ():iter () do
    table.insert (events, string.format ("%d:%.17g", ev.when:samples (), ev.value))
  end
  table.insert (out, "automation " .. lane[1] .. " " .. c:automation_state () .. " " .. table.concat (events, " "))
end

-- The automation played once, in each flat stretch, checked before it is
-- recorded. The session file itself is not saved again.
local stretches = { { 1.0, 1.5, 0, 4, 2 }, { 5.0, 5.5, 4.1, 10, 3 } }
for _, st in ipairs (stretches) do
  local stopped, err = L.play (s, math.floor (st[1] * rate), math.floor (st[2] * rate))
  if not stopped then fail (err) end
  if stopped < st[3] * rate or stopped > st[4] * rate then fail ("stopped at " .. stopped .. ", outside the flat stretch") end
  local played = {}
  local ok = L.wait_for (30, function ()
    s:save_state ("played", false, false, false, false, false)
    local now = L.held_in_saved_session (dir, "played", insert:to_stateful ():id ():to_s ())
    if not now then return false end
    played = {}
    for _, lane in ipairs (lanes) do
      if now[L.key (lane[1])] ~= lane[st[5]] then return false end
      table.insert (played, lane[1] .. "=" .. lane[st[5]])
    end
    return true
  end)
  if not ok then fail ("the automation did not reach the plug-in between " .. st[3] .. " and " .. st[4] .. " s") end
  table.insert (out, string.format ("play %d %d %d %d %s", math.floor (st[1] * rate), math.floor (st[2] * rate),
                                    math.floor (st[3] * rate), math.floor (st[4] * rate), table.concat (played, " ")))
end

local f = assert (io.open (values_file, "w"))
f:write (table.concat (out, "\n") .. "\n")
f:close ()
print ("passed")
