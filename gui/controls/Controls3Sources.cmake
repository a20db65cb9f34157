# Scroll bars and the viewport.
target_sources(mrv_gui_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KelScrollBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelViewport.cpp)
# Text buttons, the button row and the modal viewer with its Dismiss button.
target_sources(mrv_gui_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KelModalViewer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextButton.cpp)
# The side column of task buttons.
target_sources(mrv_gui_controls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KelTaskButtons.cpp)
# The toolbars and the window's scale choices they step through.
target_sources(mrv_gui_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KelMainToolbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelToolbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowScaleChoices.cpp)
