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
# The selection and thumb rectangles cross threads as one 16-byte atomic,
# which GCC implements in libatomic.
target_link_libraries(mrv_gui_controls PUBLIC atomic)
