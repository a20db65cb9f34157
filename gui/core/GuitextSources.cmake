# Fonts, text styles, shaped lines, paragraphs, text components and the text
# helpers of the GUI foundation.
target_sources(mrv_gui_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GuiTextHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelClickableLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelParagraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelSkTextBlobBuilderRunHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextBlock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextData.cpp)
