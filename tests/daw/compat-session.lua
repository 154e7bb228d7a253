-- The real-DAW test's check of a session an earlier release saved (the
-- compatibility corpus, tests/compat/<release>/sessions, made by
-- tools/compat/make-session.lua): Ardour 7 opens it with this build's
-- plug-in, which must hold exactly the values the release recorded, keep
-- the automation lanes on the same parameters, and play them back onto the
-- plug-in.
--
-- Environment: FORMAT (VST3 or LV2), SESSION_DIR (a copy of the session:
-- Ardour writes into it), SESSION_NAME, VALUES (the release's
-- <FORMAT>.values), STATE_LUA (lumarin-state.lua), RELEASE (for messages),
-- PROPERTY_LANES ("dropped": an LV2 session of a release whose parameters
-- were properties, opened as it is; see the automation lanes' check below).
--
-- Prints "ok ...", "FAIL ..." lines and, at the end, "passed" or "failed".

local L = dofile (assert (os.getenv ("STATE_LUA"), "STATE_LUA?"))
local format = assert (os.getenv ("FORMAT"), "FORMAT?")
local dir = assert (os.getenv ("SESSION_DIR"), "SESSION_DIR?")
local name = assert (os.getenv ("SESSION_NAME"), "SESSION_NAME?")
local values_file = assert (os.getenv ("VALUES"), "VALUES?")
local release = os.getenv ("RELEASE") or "an earlier release"
local property_lanes_dropped = os.getenv ("PROPERTY_LANES") == "dropped"

local failures = 0
local what = format .. " session of " .. release
local function ok (text) print ("ok   " .. what .. ": " .. text) end
local function fail (text) failures = failures + 1; print ("FAIL " .. what .. ": " .. text) end

local recorded = { automation = {}, play = {} }
for line in io.lines (values_file) do
  local kind, rest = line:match ("^(%a+) (.*)$")
  if kind == "state" then recorded.state = rest
  elseif kind == "automation" then table.insert (recorded.automation, rest)
  elseif kind == "play" then table.insert (recorded.play, rest) end
end
assert (recorded.state, "no state line in " .. values_file)

-- { name = text } of a corpus line's settings.
local function settings (line)
  local result = {}
  for k, v in line:gmatch ("([%w_]+)=(%S+)") do result[k] = v end
  return result
end

AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session (dir, name)
assert (s, "Ardour could not open the session in " .. dir)

local route = s:route_by_name ("EQ")
assert (not route:isnil (), "the session has no track EQ")
local proc = route:to_track ():nth_plugin (0)
assert (not proc:isnil (), "the track has no plug-in")
local insert = proc:to_insert ()
local id = insert:to_stateful ():id ():to_s ()
local controls = L.controls_of (insert)

-- 1. The plug-in's restored state: every value exactly as recorded (both
-- formats; read from the session Ardour saves, which asks the plug-in).
do
  local held, line_or_why
  local want = settings (recorded.state)
  local wrong
  local function same ()
    s:save_state ("", false, false, false, false, false)
    held, line_or_why = L.held_in_saved_session (dir, name, id)
    if not held then wrong = { line_or_why }; return false end
    wrong = {}
    local now = settings (line_or_why)
    for k, v in pairs (want) do
      if now[k] == nil then
        table.insert (wrong, k .. " is missing")
      elseif (k == "current_program" and now[k] ~= v) or (k ~= "current_program" and tonumber (now[k]) ~= tonumber (v)) then
        table.insert (wrong, k .. " is " .. now[k] .. ", recorded " .. v)
      end
    end
    return #wrong == 0
  end
  -- The state is restored as the session loads; waiting covers a plug-in
  -- that takes its values in over the engine's first cycles.
  if L.wait_for (30, same) then
    ok ("the plug-in holds every value the release saved")
  else
    fail ("the plug-in never held the values the release saved: " .. table.concat (wrong, "; "))
  end
end

-- 2. The automation lanes: the same events on the same parameters, still
-- in the same mode; and 3. their playback onto the plug-in.
--
-- Per format. VST3 lanes are keyed by parameter index, which never changes.
-- The LV2 lanes of a 1.2.7 session automate the plug-in's properties
-- ("property-urn:qorv:lumarin:<Name>" in the session file); from 1.4.0 on
-- the LV2 parameters are control ports, whose lanes Ardour keys by port
-- index and to which it does not map those: opened as it is, such a session
-- keeps its values (the first check) and Ardour drops its lanes, the
-- documented version step (PROPERTY_LANES=dropped checks that and skips the
-- playback check). With its lanes moved onto the ports
-- (tools/lv2/move-property-automation.sh) it passes every check.
for _, line in ipairs (recorded.automation) do
  local param, state, events = line:match ("^(%S+) (%S+) ?(.*)$")
  local c = controls[L.key (param)]
  if not c then
    fail ("no automation lane for " .. param)
  elseif property_lanes_dropped then
    if c:alist ():size () == 0 then
      ok (param .. "'s property lane is gone, as Ardour drops it (the values stay)")
    else
      fail (param .. "'s port lane holds " .. c:alist ():size () .. " points of a property lane Ardour should have dropped")
    end
  else
    local got = {}
    for ev in c:alist ():events ():iter () do
      table.insert (got, string.format ("%d:%.17g", ev.when:samples (), ev.value))
    end
    if table.concat (got, " ") ~= events then
      fail (param .. "'s automation is " .. table.concat (got, " ") .. ", recorded " .. events)
    elseif tostring (c:automation_state ()) ~= state then
      fail (param .. "'s automation is in mode " .. tostring (c:automation_state ()) .. ", recorded " .. state)
    else
      ok (param .. "'s automation lane is as saved")
    end
  end
end

-- 3. Playback: rolled through a flat stretch of every lane, the plug-in
-- holds the lanes' values there (not for lanes Ardour dropped).
for _, line in ipairs (property_lanes_dropped and {} or recorded.play) do
  local from, past, first, last, rest = line:match ("^(%d+) (%d+) (%d+) (%d+) (.*)$")
  from, past, first, last = tonumber (from), tonumber (past), tonumber (first), tonumber (last)
  local want = settings (rest)
  local stopped, why = L.play (s, from, past)
  if not stopped then
    fail ("playing from " .. from .. ": " .. why)
  elseif stopped < first or stopped > last then
    fail ("the transport stopped at " .. stopped .. ", outside the lanes' flat stretch " .. first .. ".." .. last)
  else
    local wrong
    local came = L.wait_for (30, function ()
      s:save_state ("played", false, false, false, false, false)
      local now, why2 = L.held_in_saved_session (dir, "played", id)
      wrong = {}
      if not now then table.insert (wrong, why2); return false end
      for k, v in pairs (want) do
        if now[L.key (k)] ~= tonumber (v) then
          table.insert (wrong, string.format ("%s is %s, the automation plays %s", k, tostring (now[L.key (k)]), v))
        end
      end
      return #wrong == 0
    end)
    if came then
      ok ("the automation plays back onto the plug-in (" .. rest .. " at sample " .. stopped .. ")")
    else
      fail ("the automation's values never reached the plug-in at sample " .. stopped .. ": " .. table.concat (wrong, "; "))
    end
  end
end

print (failures == 0 and "passed" or "failed")
