# The text editor and the labelled form rows built on it and on text buttons.
target_sources(mrv_gui_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KelComponentWithLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextEditorInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextEditorPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextIndices.cpp)
