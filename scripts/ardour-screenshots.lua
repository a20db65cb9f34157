-- Makes the session scripts/ardour-screenshots.sh opens in Ardour's GUI, in
-- Ardour's headless session tool: a track with the LV2 and one with the
-- VST3, each hearing the engine's inputs, and the LV2's Bass Gain lane in
-- Touch, ready to record what the editor does. MRV_SESSION: the folder.
local folder = os.getenv ("MRV_SESSION")
local lv2_uri = os.getenv ("MRV_LV2_URI")
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (folder, "plinthwave", 48000))
for _, t in ipairs ({ { "LV2", lv2_uri, ARDOUR.PluginType.LV2 }, { "VST3", "Mrv Plinthwave 3", ARDOUR.PluginType.VST3 } }) do
	local track = Session:new_audio_track (2, 2, nil, 1, t[1], ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, t[2], t[3], "")
	if not plugin:isnil () then
		track:add_processor_by_index (plugin, 0, nil, true)
		if t[1] == "LV2" then
			local plug = plugin:to_insert ():plugin (0)
			for i = 0, plug:parameter_count () - 1 do
				if plug:parameter_label (i) == "Bass Gain" then
					plugin:to_automatable ():automation_control (
						Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
						:set_automation_state (ARDOUR.AutoState.Touch)
				end
			end
		end
	else
		print ("no " .. t[2])
	end
end
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
