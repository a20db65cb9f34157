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

# The installed fonts, laid out as in an XDG data folder ($XDG_DATA_HOME):
# Mervane/.assets/.textv.1, Debian's Inter with a width axis added, and
# Mervane/.assets/.text2v.1, DejaVu Sans. run.sh installs the folder for the
# user; tests copy the files into a data folder of their own.
set(MRV_INSTALLED_FONTS_DIR ${CMAKE_BINARY_DIR}/installed-fonts CACHE INTERNAL "")
set(text_font_generator ${PROJECT_SOURCE_DIR}/resources/fonts/make_text_font.py)
set(assets_dir ${MRV_INSTALLED_FONTS_DIR}/Mervane/.assets)
file(MAKE_DIRECTORY ${assets_dir})
execute_process(
    COMMAND ${MRV_SYSTEM_PYTHON} ${text_font_generator} /usr/share/fonts/truetype/inter-vf/Inter.var.ttf
            ${assets_dir}/.textv.1
    RESULT_VARIABLE text_font_result)
if(NOT text_font_result EQUAL 0)
    message(FATAL_ERROR "make_text_font.py failed (${text_font_result})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text_font_generator})
configure_file(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${assets_dir}/.text2v.1 COPYONLY)
configure_file(/usr/share/doc/fonts-inter-variable/copyright ${assets_dir}/Inter-LICENSE COPYONLY)
configure_file(/usr/share/doc/fonts-dejavu-core/copyright ${assets_dir}/DejaVu-LICENSE COPYONLY)
