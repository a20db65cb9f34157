# Fonts, text styles, shaped lines, paragraphs, text components and the text
# helpers of the GUI foundation.
target_sources(mrv_gui_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GuiTextHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelClickableLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebAddressOpener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelParagraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelSkTextBlobBuilderRunHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextBlock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTextStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextData.cpp)

# The installed text fonts (Mervane/.assets/.textv.1, .textvi.1, .text2v.1)
# are made by the content step in ContentSources.cmake, in an XDG-shaped data
# folder that tests and benchmarks copy from.
