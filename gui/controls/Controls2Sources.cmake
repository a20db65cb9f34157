# The control kinds: toggle, slider and number control, with the value-text block drawing they share.
target_sources(mrv_gui_controls PRIVATE
    KelSlider.cpp
    KelSliderPainter.cpp
    KelNumberControl.cpp
    KelNumberControlPainter.cpp
    KelToggle.cpp
    KelTogglePainter.cpp
    SliderTrack.cpp
    TextBlockDrawing.cpp)
