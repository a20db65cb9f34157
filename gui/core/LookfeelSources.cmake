# Look and feel, colour palettes, tooltip and menu drawing, the focus ring,
# tooltip window, popup-menu items and forms.
target_sources(mrv_gui_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopKeyboardFocus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelFocusRing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelGenericForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelLookAndFeelDrawing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelPopupMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueuedXEventsWake.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelScaffoldColours.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTooltipWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelControlColour.cpp)
# The control colour reads a control's parameter index from its header (inline,
# nothing of the controls' library is linked).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/KelControlColour.cpp
    PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/gui/controls)
# Read the X connection with the framework's X headers, which must come first.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DesktopKeyboardFocus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueuedXEventsWake.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# UBSan's vptr check would make this file need the controls' type information,
# which the core library must not link; the control it reads is never cast.
if(MRV_FUZZ OR MRV_SANITIZER STREQUAL "address")
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/KelControlColour.cpp APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
