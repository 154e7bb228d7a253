-- What Lumarin holds inside an Ardour 7 session: its own saved state, read
-- from the session Ardour saves (both formats), and its values by parameter.
-- Loaded with dofile by the real-DAW test's scripts (tests/daw) and by the
-- script that makes a release's sessions for the compatibility corpus
-- (tools/compat); returns a table of functions.

local M = {}

function M.read_file (file)
  local f = io.open (file, "rb")
  if not f then return nil end
  local text = f:read ("*a")
  f:close ()
  return text
end

-- A parameter name as a key that survives the formats' spellings
-- ("LowFreq", "property-urn:qorv:lumarin:LowFreq", "Low Freq").
function M.key (name)
  return ((name:gsub ("^property%-urn:qorv:lumarin:", "")):lower ():gsub ("[^%w]", ""))
end

-- The plug-in's settings element in a saved state (or anything holding
-- one): { key = value } for the 25 parameters (numbers), and the element's
-- attributes as written ("current_program=0 LowFreq=0.1852 ..."), the
-- corpus's own form (tools/compat/CorpusValues.h).
function M.values_of (text)
  local element = text:match ("<MYPLUGINSETTINGS (.-)/>")
  if not element then return nil end
  local values, parts, program = {}, {}, "-"
  for name, value in element:gmatch ("([%w_]+)=\"([^\"]*)\"") do
    if name == "current_program" then
      program = value
    else
      values[M.key (name)] = tonumber (value)
      table.insert (parts, name .. "=" .. value)
    end
  end
  return values, "current_program=" .. program .. " " .. table.concat (parts, " ")
end

-- Bytes from the framework's MemoryBlock base64 text, as the LV2 wrapper
-- stores the plug-in's state: "<byte count>.<characters>" in its own
-- alphabet, each character six bits of the data, least significant first.
local juce_alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

function M.juce_base64_bytes (text)
  local size, chars = text:match ("^(%d+)%.(.*)$")
  if not size then return nil end
  size = tonumber (size)
  local bytes, bits, count = {}, 0, 0
  for i = 1, #chars do
    local digit = juce_alphabet:find (chars:sub (i, i), 1, true)
    if not digit then return nil end
    bits = bits | ((digit - 1) << count)
    count = count + 6
    while count >= 8 and #bytes < size do
      table.insert (bytes, string.char (bits & 0xff))
      bits, count = bits >> 8, count - 8
    end
  end
  if #bytes ~= size then return nil end
  return table.concat (bytes)
end

-- Bytes from standard base64 (RFC 4648), as Ardour keeps a VST3 plug-in's
-- state in its session file.
local std_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

function M.base64_bytes (text)
  local bytes, bits, count = {}, 0, 0
  for i = 1, #text do
    local c = text:sub (i, i)
    local digit = std_alphabet:find (c, 1, true)
    if digit then
      bits = (bits << 6) | (digit - 1)
      count = count + 6
      if count >= 8 then
        count = count - 8
        table.insert (bytes, string.char ((bits >> count) & 0xff))
      end
    elseif c == "=" then
      break
    end
  end
  return table.concat (bytes)
end

-- What the plug-in holds in a saved session: the insert's state in the
-- session file <dir>/<name>.ardour. LV2: Ardour writes the plug-in's state
-- to plugins/<insert id>/state<N>/state.ttl (the session file names the
-- current folder), whose state property decodes to the plug-in's saved
-- state. VST3: the session file holds the plug-in's preset data in base64
-- (<vst3><chunk>), in which the plug-in's saved state sits. Returns the values ({ key =
-- number }) and the corpus line, or nil and what went wrong.
function M.held_in_saved_session (dir, name, insert_id)
  local session_file = M.read_file (dir .. "/" .. name .. ".ardour") or ""
  local at = session_file:find ("<Processor id=\"" .. insert_id .. "\"", 1, true)
  if not at then return nil, "the saved session holds no processor " .. insert_id end
  local processor = session_file:sub (at, (session_file:find ("</Processor>", at, true) or #session_file))

  local lv2_dir = processor:match ("<lv2 [^>]*state%-dir=\"(state%d+)\"")
  if lv2_dir then
    local ttl_file = dir .. "/plugins/" .. insert_id .. "/" .. lv2_dir .. "/state.ttl"
    local ttl = M.read_file (ttl_file)
    if not ttl then return nil, "no " .. ttl_file end
    local text = ttl:match ("<urn:qorv:lumarin:StateString>%s*\"([^\"]*)\"")
    if not text then return nil, "no StateString property in " .. ttl_file end
    local raw = M.juce_base64_bytes (text)
    if not raw or #raw < 9 then return nil, "the StateString property does not decode: " .. text:sub (1, 40) end
    local magic, length = string.unpack ("<I4I4", raw)
    if magic ~= 0x21324356 or length > #raw - 8 then return nil, "the decoded state is no saved state of the plug-in" end
    local values, line = M.values_of (raw:sub (9, 8 + length))
    if not values then return nil, "the decoded state holds no parameter values" end
    return values, line
  end

  local component = processor:match ("<vst3 .-<chunk>%s*([^<]*)</chunk>")
  if component then
    local values, line = M.values_of (M.base64_bytes (component))
    if not values then return nil, "the VST3 component's state holds no parameter values" end
    return values, line
  end
  return nil, "the saved session holds no state of the plug-in"
end

-- Ardour's controls of an insert's parameters, by key, and how many. They
-- come in parameter order, the plug-in's own first: a later control of the
-- same name (the VST3 wrapper's host bypass, "Bypass" too before it got a
-- name of its own) does not replace one of them.
function M.controls_of (insert)
  local controls, count = {}, 0
  for p in insert:to_automatable ():all_automatable_params ():iter () do
    local c = insert:to_automatable ():automation_control (p, false)
    if not c:isnil () then
      local k = M.key (c:name ())
      if not controls[k] then controls[k] = c end
      count = count + 1
    end
  end
  return controls, count
end

-- A normalised value (0..1) in a control's own range: 0..1 for VST3, the
-- physical range (Hz, dB) for LV2.
function M.in_control_range (c, v)
  local d = c:desc ()
  return d.lower + v * (d.upper - d.lower)
end

-- Waits for a condition up to a deadline in seconds of wall-clock time (a
-- busy machine stretches the looks, not the deadline); true when it came.
-- Ardour's Lua has no event to wait on, so it looks again every 20 ms.
function M.wait_for (seconds, condition)
  local deadline = os.time () + seconds
  while not condition () do
    if os.time () > deadline then return condition () end
    ARDOUR.LuaAPI.usleep (20000)
  end
  return true
end

-- Plays the session from one position (samples) until the transport has
-- passed another, then stops; returns where it stopped, or nil and what
-- never came. Automation in Play mode reaches the plug-in on the way.
function M.play (s, from, past)
  if not M.wait_for (30, function () return s:transport_stopped () end) then
    return nil, "the transport never came to a stop before locating"
  end
  s:request_locate (from, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  if not M.wait_for (30, function () return not s:transport_rolling () and s:transport_sample () == from end) then
    return nil, "the transport never located to " .. from
  end
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  if not M.wait_for (60, function () return s:transport_sample () >= past end) then
    s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    return nil, "the transport never passed " .. past .. " (at " .. s:transport_sample () .. ")"
  end
  s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  if not M.wait_for (30, function () return s:transport_stopped () end) then
    return nil, "the transport never stopped"
  end
  return s:transport_sample ()
end

return M
