-- One pass of the real-DAW test (run-in-ardour.sh runs it): Lumarin in a
-- headless Ardour 7 session on the Dummy backend, driven through Ardour's own
-- paths, with what Ardour's controls then show compared against the values
-- the plug-in really holds.
--
-- LV2: Ardour 7.3 shows a property control's value only once it set it
-- itself (its PluginPropertyControl ignores the values the plug-in announces),
-- so after insertion, a preset or a reload the controls show 0 whatever the
-- plug-in holds. For LV2 the test reads instead what the plug-in holds from
-- the session Ardour saves after each step: the plug-in's saved state, which
-- the LV2 wrapper stores as the state property <urn:qorv:lumarin:StateString>.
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
--                factory preset, a preset saved from Ardour, a program change
--                (VST3), set a value through Ardour's control and save the
--                session;
--                "reload": open the saved session and check the set value.
--
-- Prints "ok ...", "FAIL ..." and "note ..." lines and, at the end, "passed"
-- or "failed".

local L = dofile (assert (os.getenv ("STATE_LUA"), "STATE_LUA?"))
local format = assert (os.getenv ("FORMAT"), "FORMAT?")
local dir = assert (os.getenv ("SESSION_DIR"), "SESSION_DIR?")
local expected_dir = assert (os.getenv ("EXPECTED"), "EXPECTED?")
local phase = os.getenv ("PHASE") or "create"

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
if phase == "reload" then
  s = load_session (dir, "daw-test")
else
  s = create_session (dir, "daw-test", 48000)
end
assert (s, "could not open a session in " .. dir)

local track, insert
if phase == "reload" then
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
local function held_values ()
  s:save_state ("", false, false, false, false, false)
  return L.held_in_saved_session (dir, "daw-test", insert:to_stateful ():id ():to_s ())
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

-- One step's check: what Ardour's controls show (VST3) or what the plug-in
-- holds in the session Ardour saves (LV2).
local function check_step (shows, holds, want)
  if format == "LV2" then check_held (holds, want) else check (shows, want) end
end

if phase == "reload" then
  check_step ("the reloaded session shows the value set before saving",
              "the reloaded session's plug-in holds the value set before saving", expected ("set"))
else
  print (format .. ": " .. plugin:name () .. " by " .. plugin:maker () .. ", " .. count .. " automatable controls")
  check_step ("the defaults show right after insertion",
              "the plug-in holds the defaults right after insertion", expected ("defaults"))
  if format == "LV2" then
    -- Ardour's limitation, as observed here: not a check of the plug-in.
    local shown_wrong, total = 0, 0
    for k, v in pairs (expected ("defaults")) do
      total = total + 1
      if controls[k] and math.abs (shown (controls[k]) - v) > 2e-4 then shown_wrong = shown_wrong + 1 end
    end
    if shown_wrong > 0 then
      note ("Ardour 7.3 shows a property control's value only once it set it itself: after insertion "
            .. shown_wrong .. " of " .. total .. " controls do not show the value the plug-in holds")
    else
      note ("Ardour's property controls show the values the plug-in holds: the LV2 steps could check what they show")
    end
  end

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

  if format == "VST3" then
    -- The programs as Ardour offers them (the program list): the preset
    -- loaded last went into program 1; program 2 still holds the defaults.
    local second = plugin:preset_by_label ("Program 2")
    local first = plugin:preset_by_label ("Program 1")
    if not second or not second.valid or not first or not first.valid then
      fail ("Ardour lists no \"Program 1\" and \"Program 2\"")
    else
      plugin:load_preset (second)
      check ("a program change to program 2 shows its values (the defaults)", expected ("defaults"))
      plugin:load_preset (first)
      check ("a program change back to program 1 shows \"" .. last .. "\"", expected (last))
    end
  end

  -- Back to the defaults, then one value through Ardour's own control: it
  -- must be in the session when it is opened again.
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
  check ("a value set through Ardour's control shows", expected ("set"))
  if format == "LV2" then
    check_held ("the plug-in holds the value set through Ardour's control", expected ("set"))
  end
  s:save_state ("", false, false, false, false, false)
end

print (failures == 0 and "passed" or "failed")
