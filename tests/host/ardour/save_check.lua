-- One run of the session-save check in Ardour's headless session tool
-- (ardour7-lua). Environment: MRV_STEP, MRV_SESSION (the session's folder,
-- named as the session), MRV_WORK (for the export), MRV_LV2_URI, and for
-- "make" MRV_FORMAT ("lv2", "vst3" or "none").
--   make:   a new session with one track holding the plug-in at the settings
--           below ("HQ Mode" on among them), saved; the LV2 of a build whose
--           parameters were no ports gets them from the preset "Legacy";
--           with "none" the track holds no plug-in (the session "no-plugin")
--   resave: the session opened, "Bass Gain" set to 0, "Processing Mode" to
--           "Stereo" and "HQ Mode" off on every plug-in from the host, an
--           export, and the session saved
-- Prints "FAIL: ..." for a check that fails and "step done" at its end.
local step = os.getenv ("MRV_STEP")
local session = os.getenv ("MRV_SESSION")
local work = os.getenv ("MRV_WORK")
local lv2_uri = os.getenv ("MRV_LV2_URI")
local rate = 48000

local function say (...) print (...) io.stdout:flush () end
local function fail (text) say ("FAIL: " .. text) end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Sweep")
AudioEngine:start (false)

local name = session:match ("([^/]+)$")

-- The host's control of a parameter by its name; nothing when the plug-in has no such control.
local function control (proc, label)
	local plug = proc:to_insert ():plugin (0)
	for i = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_control (i) and plug:parameter_is_input (i) and plug:parameter_label (i) == label then
			return proc:to_automatable ():automation_control (
				Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
		end
	end
end

local function set (proc, label, value)
	local ctrl = control (proc, label)
	if ctrl then
		ctrl:set_value (value, PBD.GroupControlDisposition.NoGroup)
		return true
	end
	return false
end

-- The settings in the LV2's units and the VST3's normalised form.
local settings = {
	{ "Low Cut On/Off", 1, 1 },
	{ "Bass Gain", 6, (6 + 15) / 30 },
	{ "Treble Gain", -3.5, (-3.5 + 15) / 30 },
	{ "Master Mix", 150, (150 + 200) / 400 },
	{ "Linear Phase", 50, 0.5 },
	{ "HQ Mode", 1, 1 },
}

if step == "make" then
	local format = os.getenv ("MRV_FORMAT")
	assert (create_session (session, name, rate))
	local track = Session:new_audio_track (2, 2, nil, 1, format, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	-- "none": the same session without the plug-in, as a control.
	if format ~= "none" then
		local lv2 = format == "lv2"
		local plugin = ARDOUR.LuaAPI.new_plugin (Session, lv2 and lv2_uri or "Mrv Plinthwave 3",
		                                         lv2 and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
		assert (not plugin:isnil (), "Ardour could not load the " .. format)
		track:add_processor_by_index (plugin, 0, nil, true)
		local ports = true
		for _, s in ipairs (settings) do
			ports = set (plugin, s[1], lv2 and s[2] or s[3]) and ports
		end
		if not ports then
			local insert = plugin:to_insert ()
			local preset = insert:plugin (0):preset_by_label ("Legacy")
			assert (preset, "no preset \"Legacy\" for a build without parameter ports")
			assert (insert:load_preset (preset), "the preset \"Legacy\" did not load")
		end
	end
	-- "HQ Mode" switches chains in realtime; let it finish.
	ARDOUR.LuaAPI.usleep (1000000)
	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif step == "resave" then
	assert (load_session (session, name))
	say ("loaded")
	local count = 0
	for route in Session:get_routes ():iter () do
		local proc = route:nth_plugin (0)
		if not proc:isnil () then
			local lv2 = proc:to_insert ():plugin (0):get_info ().type == ARDOUR.PluginType.LV2
			for _, s in ipairs ({ { "Bass Gain", 0, 0.5 }, { "Processing Mode", 0, 0 }, { "HQ Mode", 0, 0 } }) do
				if not set (proc, s[1], lv2 and s[2] or s[3]) then fail ("no control \"" .. s[1] .. "\"") end
			end
			count = count + 1
		end
	end
	if count == 0 and name ~= "no-plugin" then fail ("no plug-in in the session") end
	say ("set")
	local e = Session:simple_export ()
	if not e:set_preset ("3f7a0c54-52c1-4a57-8d7e-7e8c0d9a6b11") then fail ("no export preset") end
	e:set_folder (work .. "/export")
	e:set_range (0, rate)
	if not e:run_export () then fail ("the export failed") end
	ARDOUR.LuaAPI.usleep (500000)
	say ("exported")
	Session:save_state ("", false, false, false, false, false)
	say ("saved")
	close_session ()
end
say ("step done")
