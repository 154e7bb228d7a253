-- One pass of the real-DAW test (run-in-ardour.sh runs it): Lumarin in a
-- headless Ardour 7 session on the Dummy backend, driven through Ardour's own
-- paths, with what Ardour's controls then show compared against the values
-- the plug-in really holds.
--
-- Every step also checks what the plug-in really holds, read from the
-- session Ardour saves after the step: the plug-in's saved state, which the
-- LV2 wrapper stores as the state property <urn:qorv:lumarin:StateString>
-- and Ardour keeps as the VST3 plug-in's preset data (<vst3><chunk>). A
-- display that follows while the plug-in has gone back to an earlier preset
-- (a host's late echo of a refresh) fails here.
-- A panel edit cannot be made in a headless Ardour; the host tests make one
-- (tests/host, Lv2Values.APanelClickReachesTheHostsControl).
--
-- Environment:
--   FORMAT       VST3 or LV2
--   SESSION_DIR  the session's folder
--   EXPECTED     a folder of .vstpreset files: defaults.vstpreset (a fresh
--                instance), set.vstpreset (after the value this pass sets)
--                and one per factory preset, <name>.vstpreset. Their saved
--                state (the plug-in's own XML) gives each parameter's value.
--   STATE_LUA    lumarin-state.lua (what the plug-in holds in a saved session)
--   PHASE        "create": insert the plug-in, check the defaults, every
--                factory preset, a preset saved from Ardour, a program change,
--                set a value through Ardour's control and save the session;
--                "reload": open the saved session and check the set value;
--                "old" (LV2): open a session saved with release 1.2.7
--                (tests/compat), whose parameters were properties and which
--                stores no port values, check that Ardour's controls show the
--                values its plug-in state holds and save it;
--                "old-reload" (LV2): open that session again and check them.
--   SESSION_NAME the session's name (default "daw-test")
--
-- Prints "ok ...", "FAIL ..." and "note ..." lines and, at the end, "passed"
-- or "failed".

local L = dofile (assert (os.getenv ("STATE_LUA"), "STATE_LUA?"))
local format = assert (os.getenv ("FORMAT"), "FORMAT?")
local dir = assert (os.getenv ("SESSION_DIR"), "SESSION_DIR?")
local expected_dir = assert (os.getenv ("EXPECTED"), "EXPECTED?")
local phase = os.getenv ("PHASE") or "create"
local session_name = os.getenv ("SESSION_NAME") or "daw-test"
local reopening = phase ~= "create"

local failures = 0
local function ok (what) print ("ok   " .. format .. ": " .. what) end
local function fail (what) failures = failures + 1; print ("FAIL " .. format .. ": " .. what) end
local function note (what) print ("note " .. format .. ": " .. what) end

local key, values_in = L.key, function (file)
  local text = L.read_file (file)
  return text and L.values_of (text)
end

local function expected (name)
  return assert (values_in (expected_dir .. "/" .. name .. ".vstpreset"), "no readable " .. name .. ".vstpreset in " .. expected_dir)
end

AudioEngine:set_backend ("None (Dummy)", "", "")

local s
if reopening then
  s = load_session (dir, session_name)
else
  s = create_session (dir, session_name, 48000)
end
assert (s, "could not open a session in " .. dir)

local track, insert
if reopening then
  track = s:route_by_name ("EQ"):to_track ()
  insert = track:nth_plugin (0):to_insert ()
else
  track = s:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order,
                             ARDOUR.TrackMode.Normal, true, false):front ()
  local p
  if format == "VST3" then
    p = ARDOUR.LuaAPI.new_plugin (s, "Lumarin", ARDOUR.PluginType.VST3, "")
  else
    p = ARDOUR.LuaAPI.new_plugin (s, "urn:qorv:lumarin", ARDOUR.PluginType.LV2, "")
  end
  assert (not p:isnil (), "Ardour did not find Lumarin as " .. format)
  track:add_processor_by_index (p, 0, nil, true)
  insert = p:to_insert ()
end
local plugin = insert:plugin (0)

-- Ardour's controls of the plug-in's 25 parameters, by key.
local controls, count = L.controls_of (insert)

-- What a control shows, on the plug-in's 0..1 scale: the control's range
-- maps linearly onto it (VST3 shows 0..1 itself; LV2 may show the
-- parameter's own unit over its range).
local function shown (c)
  local d = c:desc ()
  if d.upper == d.lower then return c:get_value () end
  return (c:get_value () - d.lower) / (d.upper - d.lower)
end

-- What the LV2 plug-in holds: its saved state in the session Ardour saves
-- (lumarin-state.lua). Returns the values, or nil and what went wrong.
-- Without save, the state the session file on disk names (as it was opened).
local function held_values (save)
  if save ~= false then s:save_state ("", false, false, false, false, false) end
  return L.held_in_saved_session (dir, session_name, insert:to_stateful ():id ():to_s ())
end

-- Compares what the plug-in holds (LV2, from the saved session) with a set
-- of values: each of them and nothing else. A value set through Ardour
-- reaches the plug-in in the engine's next cycles: this waits up to 30 s
-- for them.
local function check_held (what, want)
  local wrong
  L.wait_for (30, function ()
    wrong = {}
    local held, why = held_values ()
    if not held then table.insert (wrong, why); return false end
    for k, v in pairs (want) do
      if not held[k] then
        table.insert (wrong, k .. " is not in the saved state")
      elseif math.abs (held[k] - v) > 2e-4 then
        table.insert (wrong, string.format ("%s is %.5f, expected %.5f", k, held[k], v))
      end
    end
    for k in pairs (held) do
      if want[k] == nil then table.insert (wrong, "the saved state holds an unexpected " .. k) end
    end
    return #wrong == 0
  end)
  if #wrong == 0 then ok (what) else fail (what .. ": never came: " .. table.concat (wrong, "; ")) end
end

-- Compares every control with a set of values. Ardour learns of a VST3
-- preset's values when the plug-in's parameter restart reaches it, moments
-- after the load returns, and of a value set through a control in the
-- engine's next cycles: this waits up to 30 s for them.
local function check (what, want)
  local wrong
  L.wait_for (30, function ()
    wrong = {}
    for k, v in pairs (want) do
      local c = controls[k]
      if not c then
        table.insert (wrong, k .. " has no control in Ardour")
      elseif math.abs (shown (c) - v) > 2e-4 then
        table.insert (wrong, string.format ("%s shows %.5f, the plug-in holds %.5f", k, shown (c), v))
      end
    end
    return #wrong == 0
  end)
  if #wrong == 0 then ok (what) else fail (what .. ": never came: " .. table.concat (wrong, "; ")) end
end

-- One step's check: what Ardour's controls show and what the plug-in holds
-- in the session Ardour saves.
local function check_step (shows, holds, want)
  check (shows, want)
  check_held (holds, want)
end

-- The program slots as Ardour lists them: VST3's program list, LV2's
-- presets numbered with two digits.
local function program_label (n)
  return string.format ("Program %02d", n)
end

if phase == "reload" then
  check_step ("the reloaded session shows the value set before saving",
              "the reloaded session's plug-in holds the value set before saving", expected ("set"))
elseif phase == "old" or phase == "old-reload" then
  -- The values of the plug-in state the 1.2.7 session stores, read before
  -- anything is saved: the first pass reads the session as it was made.
  local saved, why = held_values (false)
  if not saved then
    fail ("the 1.2.7 session's plug-in state: " .. why)
  else
    local what = phase == "old" and "a session saved with 1.2.7" or "that session saved again"
    check_step (what .. " shows the values its plug-in state holds",
                what .. ": the plug-in holds the values of its state", saved)
    -- Ardour keeps no automation data for the properties it no longer
    -- finds: their lanes are gone, the port lanes start empty.
    local events = 0
    for k, c in pairs (controls) do events = events + c:alist ():size () end
    note (what .. ": the parameters' automation lanes hold " .. events .. " points")
  end
  s:save_state ("", false, false, false, false, false)
else
  print (format .. ": " .. plugin:name () .. " by " .. plugin:maker () .. ", " .. count .. " automatable controls")

  -- Ardour's plug-in selector lists and searches plug-ins by category: an
  -- equaliser's holds "EQ" ("Fx|EQ" for VST3, "Parametric EQ Plugin" for LV2).
  local category
  local wanted_type = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
  for info in ARDOUR.LuaAPI.list_plugins ():iter () do
    if info.name == "Lumarin" and info.type == wanted_type then category = info.category end
  end
  if category and string.find (category, "EQ", 1, true) then
    ok ("Ardour's plug-in list has it among equalisers (\"" .. category .. "\")")
  else
    fail ("Ardour's plug-in list does not have it among equalisers (category \"" .. tostring (category) .. "\")")
  end
  check_step ("the defaults show right after insertion",
              "the plug-in holds the defaults right after insertion", expected ("defaults"))

  -- Every factory preset through Ardour's own preset path (the one its
  -- preset menu takes). A preset that hangs Ardour ends the run by the
  -- test's time limit.
  local names = {}
  for line in io.lines (expected_dir .. "/factory.txt") do table.insert (names, line) end
  if #names == 0 then fail ("no factory presets to load") end

  for _, name in ipairs (names) do
    local preset = plugin:preset_by_label (name)
    if not preset or not preset.valid then
      fail ("Ardour lists no preset \"" .. name .. "\"")
    elseif not plugin:load_preset (preset) then
      fail ("Ardour could not load the preset \"" .. name .. "\"")
    else
      check_step ("preset \"" .. name .. "\" loads and shows its values",
                  "preset \"" .. name .. "\" loads: the plug-in holds its values", expected (name))
    end
  end

  -- A preset the user saves from Ardour loads back the same way.
  local last = names[#names]
  plugin:save_preset ("Saved in Ardour")
  local other = plugin:preset_by_label (names[1])
  if other and other.valid then plugin:load_preset (other) end
  local mine = plugin:preset_by_label ("Saved in Ardour")
  if not mine or not mine.valid then
    fail ("Ardour lists no preset the user saved")
  elseif not plugin:load_preset (mine) then
    fail ("Ardour could not load the preset the user saved")
  else
    check_step ("a preset saved from Ardour loads and shows its values (\"" .. last .. "\")",
                "a preset saved from Ardour loads: the plug-in holds its values (\"" .. last .. "\")", expected (last))
  end

  -- The programs as Ardour offers them: the preset loaded last went into
  -- program 1; program 2 still holds the defaults.
  local second = plugin:preset_by_label (program_label (2))
  local first = plugin:preset_by_label (program_label (1))
  if not second or not second.valid or not first or not first.valid then
    fail ("Ardour lists no \"" .. program_label (1) .. "\" and \"" .. program_label (2) .. "\"")
  else
    plugin:load_preset (second)
    check_step ("a program change to program 2 shows its values (the defaults)",
                "a program change to program 2: the plug-in holds its values (the defaults)", expected ("defaults"))
    plugin:load_preset (first)
    check_step ("a program change back to program 1 shows \"" .. last .. "\"",
                "a program change back to program 1: the plug-in holds \"" .. last .. "\"", expected (last))
  end

  -- Back to the defaults (program 2 holds them, and Ardour's controls too),
  -- then one value through Ardour's own control: it must be in the session
  -- when it is opened again. (Straight after a program change, a control
  -- moved back to where it was before the change within the same engine
  -- cycle looks to the LV2 plug-in like no move at all.)
  if second and second.valid then plugin:load_preset (second) end
  check_step ("program 2 again shows the defaults", "program 2 again: the plug-in holds the defaults", expected ("defaults"))
  for k, v in pairs (expected ("defaults")) do
    local c = controls[k]
    if c then
      local d = c:desc ()
      c:set_value (d.lower + v * (d.upper - d.lower), PBD.GroupControlDisposition.NoGroup)
    end
  end
  local mid_gain = controls[key ("MidGain")]
  local d = mid_gain:desc ()
  local set_to = expected ("set")[key ("MidGain")]
  mid_gain:set_value (d.lower + set_to * (d.upper - d.lower), PBD.GroupControlDisposition.NoGroup)
  check_step ("a value set through Ardour's control shows",
              "the plug-in holds the value set through Ardour's control", expected ("set"))
  s:save_state ("", false, false, false, false, false)
end

print (failures == 0 and "passed" or "failed")
