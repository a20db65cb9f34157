# The choice controls (the indexed control and the HUD row of value buttons)
# and the display-drawn sketch control.
target_sources(mrv_gui_controls PRIVATE
    KelHUDControl.cpp
    KelIndexedControl.cpp
    KelIndexedControlPainter.cpp
    KelSketchControl.cpp)
