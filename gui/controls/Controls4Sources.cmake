# The choice controls: the indexed control.
target_sources(mrv_gui_controls PRIVATE
    KelIndexedControl.cpp
    KelIndexedControlPainter.cpp)
