-- Makes the session scripts/ardour-editor-cpu.sh opens in Ardour's GUI, in
-- Ardour's headless session tool: one track with the VST3, hearing its
-- inputs. MRV_SESSION: the folder.
local folder = os.getenv ("MRV_SESSION")
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (folder, "cpu", 48000))
local track = Session:new_audio_track (2, 2, nil, 1, "VST3", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Mrv Plinthwave 3", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "no VST3")
track:add_processor_by_index (plugin, 0, nil, true)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
