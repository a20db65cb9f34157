# The control kinds: toggle.
target_sources(mrv_gui_controls PRIVATE
    KelToggle.cpp
    KelTogglePainter.cpp)
# The selection rectangle crosses threads as one 16-byte atomic, which GCC
# implements in libatomic.
target_link_libraries(mrv_gui_controls PUBLIC atomic)
