# The choice controls: the indexed control and the HUD row of value buttons.
target_sources(mrv_gui_controls PRIVATE
    KelHUDControl.cpp
    KelIndexedControl.cpp
    KelIndexedControlPainter.cpp)
