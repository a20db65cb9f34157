# The choice controls (the indexed control and the HUD row of value buttons)
# the display-drawn sketch control and the two-handle range control.
target_sources(mrv_gui_controls PRIVATE
    KelHUDControl.cpp
    KelIndexedControl.cpp
    KelIndexedControlPainter.cpp
    KelRangeControl.cpp
    KelSketchControl.cpp)
