-- Loads Lumarin into a headless Ardour 7 session, sets MidGain and Bypass
-- through Ardour's own controls and prints the track's output level after
-- each change. Ardour's dummy backend feeds the track a 1 kHz sine, the
-- frequency the mid bell is set to.
--
--   LD_LIBRARY_PATH=/usr/lib/ardour7 FORMAT=LV2  ardour7-lua tools/ardour/check-in-ardour.lua
--   LD_LIBRARY_PATH=/usr/lib/ardour7 FORMAT=VST3 ardour7-lua tools/ardour/check-in-ardour.lua
--
--   RELOAD=1 ... then opens the saved session again and reports the restored plug-in.
--
-- The plug-in must be installed (./lumarin.sh install); for VST3, Ardour's
-- scanner must have seen it once (-f rescans a bundle it has cached):
--   LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f ~/.vst3/Lumarin.vst3

local format = os.getenv ("FORMAT") or "LV2"
local dir = os.getenv ("SESSION_DIR") or ("/tmp/lumarin-ardour-" .. format)

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Sine Wave 1K, 1/3 Oct")

-- RELOAD=1 opens the session an earlier run saved and reports what the
-- restored plug-in plays and shows.
local reload = os.getenv ("RELOAD") == "1"
local s = reload and load_session (dir, "lumarin") or create_session (dir, "lumarin", 48000)
assert (s, "could not open a session in " .. dir)

local track, plugin
if reload then
  track = s:route_by_name ("EQ"):to_track ()
  plugin = track:nth_plugin (0)
else
  track = s:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order,
                             ARDOUR.TrackMode.Normal, true, false):front ()
  track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

  -- The Dummy backend's "Sine Wave 1K, 1/3 Oct" plays one sine per capture
  -- port, a third of an octave apart with 1 kHz in the middle; a new track
  -- takes the first two (397 and 500 Hz), far down the bell's skirt. Both
  -- inputs take the 1 kHz port instead, where the bell is set below (once
  -- Ardour's own auto-connection, which runs in the background, is done:
  -- waited for, up to 30 s).
  for waited = 0, 1500 do
    if track:input ():audio (0):connected () then break end
    ARDOUR.LuaAPI.usleep (20000)
  end
  local tone
  for i = 1, 64 do
    local name = "system:capture_" .. i
    if AudioEngine:get_pretty_name_by_name (name) == "Sine 1.00kHz" then tone = name break end
  end
  assert (tone, "the Dummy backend offers no 1 kHz tone")
  for c = 0, 1 do
    local input = track:input ():audio (c)
    input:disconnect_all ()
    input:connect (tone)
    assert (input:connected_to (tone), "could not connect the track to " .. tone)
  end

  if format == "VST3" then
    plugin = ARDOUR.LuaAPI.new_plugin (s, "Lumarin", ARDOUR.PluginType.VST3, "")
  else
    plugin = ARDOUR.LuaAPI.new_plugin (s, "urn:qorv:lumarin", ARDOUR.PluginType.LV2, "")
  end
  assert (not plugin:isnil (), "Ardour did not find Lumarin as " .. format)
  track:add_processor_by_index (plugin, 0, nil, true)
end
assert (not plugin:isnil (), "no Lumarin on the track")

-- Ardour's controls for the plug-in, by parameter name (LV2 control ports
-- are named after the parameters; up to 1.2.7 they were properties named
-- after their URIs).
local insert = plugin:to_insert ()
local controls, count = {}, 0
for p in insert:to_automatable ():all_automatable_params ():iter () do
  local c = insert:to_automatable ():automation_control (p, false)
  if not c:isnil () then
    -- The plug-in's own parameters come first; the VST3 wrapper's host
    -- bypass (named "Bypass" too in earlier releases) does not replace
    -- Lumarin's.
    local name = c:name ():gsub ("property%-urn:qorv:lumarin:", "")
    if not controls[name] then controls[name] = c end
    count = count + 1
  end
end
print (format .. ": " .. insert:plugin (0):name () .. " by " .. insert:plugin (0):maker () .. ", " .. count .. " automatable controls")

local function report (label)
  ARDOUR.LuaAPI.usleep (600000)
  local meter = track:peak_meter ()
  meter:reset_max ()
  ARDOUR.LuaAPI.usleep (400000)
  print (string.format ("%-16s L %6.2f dB  R %6.2f dB   (Ardour shows MidGain %.3f, Bypass %.3f, LowFreq %.4f)", label,
                        meter:meter_level (0, ARDOUR.MeterType.MeterPeak), meter:meter_level (1, ARDOUR.MeterType.MeterPeak),
                        controls["MidGain"]:get_value (), controls["Bypass"]:get_value (), controls["LowFreq"]:get_value ()))
end

-- Values are given normalised (0..1) and set through the control's own range:
-- 0..1 for VST3, the physical range (Hz, dB) for LV2.
local function set (name, value)
  local d = controls[name]:desc ()
  controls[name]:set_value (d.lower + value * (d.upper - d.lower), PBD.GroupControlDisposition.NoGroup)
end

if reload then
  report ("reloaded")
  return
end

report ("defaults")
set ("MidFreq", (1000 - 330) / 2170)   -- 1 kHz
set ("MidGain", 1.0)                   -- +12 dB
report ("MidGain +12 dB")
set ("Bypass", 1.0)
report ("Bypass on")
set ("Bypass", 0.0)
set ("MidGain", 0.0)                   -- -12 dB
report ("MidGain -12 dB")
s:save_state ("", false, false, false, false, false)
print ("session saved in " .. dir)
