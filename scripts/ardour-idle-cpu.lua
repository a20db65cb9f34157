-- The session scripts/ardour-idle-cpu.sh watches, in Ardour's headless
-- session tool: MRV_INSTANCES tracks with the VST3 and as many with the
-- LV2 (MRV_LV2_URI), their inputs silent, the engine running; then nothing
-- happens for MRV_SECONDS while the script watches. Makes the file
-- MRV_SESSION.rest once every instance is in place (the tool's printing
-- reaches a file only when it ends) and prints "done" at the end.
local count = tonumber (os.getenv ("MRV_INSTANCES"))
local seconds = tonumber (os.getenv ("MRV_SECONDS"))
local function say (...) print (...) io.stdout:flush () end
-- The tool's sleep takes less than a second at a time.
local function rest (duration) for _ = 1, duration * 2 do ARDOUR.LuaAPI.usleep (500000) end end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (os.getenv ("MRV_SESSION"), "idle", 48000))
for _, kind in ipairs ({ { "Mrv Plinthwave 3", ARDOUR.PluginType.VST3 },
                         { os.getenv ("MRV_LV2_URI"), ARDOUR.PluginType.LV2 } }) do
	for i = 1, count do
		local track = Session:new_audio_track (2, 2, nil, 1, "", ARDOUR.PresentationInfo.max_order,
		                                       ARDOUR.TrackMode.Normal, true):front ()
		track:input ():disconnect_all (nil)
		local plugin = ARDOUR.LuaAPI.new_plugin (Session, kind[1], kind[2], "")
		assert (not plugin:isnil (), "Ardour could not load " .. kind[1])
		track:add_processor_by_index (plugin, 0, nil, true)
	end
end
-- What new instances do once (presets, first blocks) is not rest.
rest (3)
io.open (os.getenv ("MRV_SESSION") .. ".rest", "w"):close ()
rest (seconds)
close_session ()
say ("done")
