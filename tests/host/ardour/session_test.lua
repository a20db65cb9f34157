-- One step of ardour_session_test.sh in Ardour's headless session tool
-- (ardour7-lua). Environment: MRV_STEP ("new", "reopened" or "legacy"),
-- MRV_WORK (the run's folder), MRV_LV2_URI. Each step exports once (the
-- tool can fail when it exports twice in one run) into MRV_WORK/export/<step>.wav,
-- with the LV2 track's left output on the left channel and the VST3 track's
-- on the right, both fed the same input; prints "FAIL: ..." for each check
-- that fails, and "step done" at its end.
local step = os.getenv ("MRV_STEP")
local work = os.getenv ("MRV_WORK")
local lv2_uri = os.getenv ("MRV_LV2_URI")
local rate = 48000

local function say (...) print (...) io.stdout:flush () end
local function fail (text) say ("FAIL: " .. text) end
local function check (ok, text) if not ok then fail (text) end end

-- Both tracks hear the dummy engine's sweep on the same two inputs.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Sweep")
AudioEngine:start (false)

local function plugin_on (route)
	local proc = route:nth_plugin (0)
	assert (not proc:isnil (), "no plug-in on " .. route:name ())
	return proc
end

-- The control and descriptor of a parameter by its name.
local function parameter (proc, name)
	local plug = proc:to_insert ():plugin (0)
	for i = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_control (i) and plug:parameter_is_input (i) and plug:parameter_label (i) == name then
			local ctrl = proc:to_automatable ():automation_control (
				Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
			local _, t = plug:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
			return ctrl, t[2]
		end
	end
	fail ("no parameter \"" .. name .. "\" on " .. proc:name ())
end

local function set (proc, name, value)
	local ctrl = parameter (proc, name)
	if ctrl then ctrl:set_value (value, PBD.GroupControlDisposition.NoGroup) end
end

local function value_of (proc, name)
	local ctrl = parameter (proc, name)
	return ctrl and ctrl:get_value ()
end

local function export ()
	local e = Session:simple_export ()
	check (e:set_preset ("3f7a0c54-52c1-4a57-8d7e-7e8c0d9a6b11"), "no export preset")
	e:set_folder (work .. "/export")
	e:set_range (0, rate * 2)
	check (e:run_export (), "the export failed")
	-- The tool finishes an export on its engine thread after returning.
	ARDOUR.LuaAPI.usleep (500000)
	os.rename (work .. "/export/export.wav", work .. "/export/" .. step .. ".wav")
	say ("exported " .. step)
end

-- A track with the plug-in, its input the engine's first two, its panner
-- bypassed and its left output alone on one side of the master bus.
local function new_track (name, uri, plugin_type, side)
	local track = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, plugin_type, "")
	assert (not plugin:isnil (), "Ardour could not load " .. uri)
	track:add_processor_by_index (plugin, 0, nil, true)
	track:panner_shell ():set_bypassed (true)
	track:input ():disconnect_all (nil)
	track:input ():connect (track:input ():audio (0), "system:capture_1", nil)
	track:input ():connect (track:input ():audio (1), "system:capture_2", nil)
	track:output ():disconnect_all (nil)
	track:output ():connect (track:output ():audio (0), "Master/audio_in " .. side, nil)
	return plugin
end

-- Settings both formats get: the LV2 in its ports' units, the VST3 in its
-- normalised form (linear for all of these).
local settings = {
	{ "Low Cut On/Off", 1, 1 },
	{ "Bass Gain", 6, (6 + 15) / 30 },
	{ "Treble Gain", -3.5, (-3.5 + 15) / 30 },
	{ "Master Mix", 150, (150 + 200) / 400 },
	{ "Processing Mode", 3, 3 / 4 },
	{ "Linear Phase", 50, 0.5 },
	{ "HQ Mode", 1, 1 },
}

if step == "new" then
	assert (create_session (work .. "/sessions/new", "new", rate))
	local lv2 = new_track ("LV2", lv2_uri, ARDOUR.PluginType.LV2, 1)
	local vst3 = new_track ("VST3", "Mrv Plinthwave 3", ARDOUR.PluginType.VST3, 2)

	-- On insert the host's own controls hold the real values, in the ports' units.
	for _, row in ipairs ({
		{ "Bass Freq", 200, 20, 2000, "%.0f Hz" },
		{ "Treble Freq", 5000, 200, 20000, "%.0f Hz" },
		{ "Bass Gain", 0, -15, 15, "%.1f dB" },
		{ "Master Mix", 100, -200, 200, "%.0f%%" },
		{ "Low Cut Slope", 24, 6, 48, "%.1f dB/oct" },
		{ "Master On/Off", 1, 0, 1, "" },
		{ "Processing Mode", 0, 0, 4, "" },
	}) do
		local ctrl, pd = parameter (lv2, row[1])
		if ctrl then
			check (ctrl:get_value () == row[2], row[1] .. " reads " .. tostring (ctrl:get_value ()) .. ", not " .. row[2])
			check (pd.lower == row[3] and pd.upper == row[4], row[1] .. " ranges " .. pd.lower .. ".." .. pd.upper)
			check (pd.print_fmt == row[5], row[1] .. " renders as \"" .. pd.print_fmt .. "\"")
		end
	end
	local _, mode = parameter (lv2, "Processing Mode")
	check (mode and mode.enumeration, "\"Processing Mode\" is no choice")
	local _, hq = parameter (lv2, "HQ Mode")
	check (hq and hq.toggled, "\"HQ Mode\" is no switch")
	local _, freq = parameter (lv2, "Bass Freq")
	check (freq and freq.logarithmic, "\"Bass Freq\" is not logarithmic")

	for _, s in ipairs (settings) do
		set (lv2, s[1], s[2])
		set (vst3, s[1], s[3])
	end
	-- "HQ Mode" switches chains in realtime; let both finish.
	ARDOUR.LuaAPI.usleep (1000000)
	check (value_of (lv2, "Bass Gain") == 6, "the host's Bass Gain does not hold 6 dB")
	Session:save_state ("", false, false, false, false, false)
	export ()
	close_session ()
elseif step == "reopened" then
	assert (load_session (work .. "/sessions/new", "new"))
	local lv2 = plugin_on (Session:route_by_name ("LV2"))
	local vst3 = plugin_on (Session:route_by_name ("VST3"))
	-- The host's own controls hold the restored values.
	for _, s in ipairs (settings) do
		local v = value_of (lv2, s[1])
		check (v == s[2], "reopened, the host's " .. s[1] .. " reads " .. tostring (v) .. ", not " .. s[2])
	end
	-- "HQ Mode" off on both and settled; on for the VST3 and settled; then on
	-- for the LV2 and the export at once: Ardour runs the export's first
	-- blocks free-wheeling, and the LV2 switches and reports its latency in
	-- the first of them.
	set (lv2, "HQ Mode", 0)
	set (vst3, "HQ Mode", 0)
	ARDOUR.LuaAPI.usleep (1000000)
	set (vst3, "HQ Mode", 1)
	ARDOUR.LuaAPI.usleep (1000000)
	set (lv2, "HQ Mode", 1)
	export ()
	close_session ()
elseif step == "legacy" then
	-- A session saved with the LV2 as it was before its parameters were
	-- ports, and the VST3 beside it at the same settings ("HQ Mode" on among
	-- them), exported right after it loaded.
	assert (load_session (work .. "/legacy", "legacy"))
	export ()
	close_session ()
end
say ("step done")
