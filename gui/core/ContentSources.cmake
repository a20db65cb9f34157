# The content installed for the user beside the plug-in, made at build time in
# ${MRV_SHARED_DATA_DIR} with the layout of an XDG data folder:
#   Mervane/.assets/.textv.1, .textvi.1, .text2v.1 (and their licences)
#   Mervane/v3.15.0/0417_i18n.gz (and the licences of its faces)
# scripts/install-content.sh copies that tree into the user's data folder;
# tests point XDG_DATA_HOME at it (or at a copy).
# Sanitizer builds run none of the content tests, so they make the content only on request.
if(MRV_SANITIZER STREQUAL "")
    set(content_in_all ALL)
endif()
set(MRV_SHARED_DATA_DIR ${CMAKE_BINARY_DIR}/share CACHE INTERNAL "")
set(MRV_INSTALLED_ASSETS_DIR ${MRV_SHARED_DATA_DIR}/Mervane/.assets CACHE INTERNAL "")
# Where the text tests find the installed fonts: the same tree.
set(MRV_INSTALLED_FONTS_DIR ${MRV_SHARED_DATA_DIR} CACHE INTERNAL "")

add_custom_command(
    OUTPUT ${MRV_INSTALLED_ASSETS_DIR}/.textv.1 ${MRV_INSTALLED_ASSETS_DIR}/.textvi.1 ${MRV_INSTALLED_ASSETS_DIR}/.text2v.1
    COMMAND ${MRV_SYSTEM_PYTHON} ${font_builder} installed ${MRV_INSTALLED_ASSETS_DIR}
    DEPENDS ${font_sources} ${PROJECT_SOURCE_DIR}/resources/fonts/make_text_font.py
    COMMENT "Making the installed text fonts"
    VERBATIM)
add_custom_target(mrv_installed_content ${content_in_all}
    DEPENDS ${MRV_INSTALLED_ASSETS_DIR}/.textv.1 ${MRV_INSTALLED_ASSETS_DIR}/.textvi.1 ${MRV_INSTALLED_ASSETS_DIR}/.text2v.1)

# The translations file Mervane/v3.15.0/0417_i18n.gz: every language but
# English, laid out as the English drawings (resources/translations), its text
# shaped into outlines by mrv_text_outliner through our 2D layer; the
# licences of the faces its outlines come from lie beside it.
add_executable(mrv_text_outliner ${PROJECT_SOURCE_DIR}/resources/translations/text_outliner.cpp)
target_link_libraries(mrv_text_outliner PRIVATE mrv::skia nlohmann_json::nlohmann_json ZLIB::ZLIB)

set(translations_sources ${PROJECT_SOURCE_DIR}/resources/translations)
file(GLOB translation_texts CONFIGURE_DEPENDS ${translations_sources}/*.json)
set(MRV_TRANSLATIONS_DIR ${MRV_SHARED_DATA_DIR}/Mervane/v3.15.0 CACHE INTERNAL "")
set(translations_skeleton ${CMAKE_CURRENT_BINARY_DIR}/translations-skeleton.json)
add_custom_command(
    OUTPUT ${MRV_TRANSLATIONS_DIR}/0417_i18n.gz
    COMMAND ${MRV_SYSTEM_PYTHON} ${translations_sources}/make_skeleton.py ${drawing_content}
            ${translations_sources}/languages.json ${translations_sources} ${translations_skeleton}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MRV_TRANSLATIONS_DIR}
    COMMAND mrv_text_outliner ${translations_skeleton} ${MRV_TRANSLATIONS_DIR}/0417_i18n.gz
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-inter-variable/copyright ${MRV_TRANSLATIONS_DIR}/Inter-LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright ${MRV_TRANSLATIONS_DIR}/DejaVu-LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-droid-fallback/copyright ${MRV_TRANSLATIONS_DIR}/DroidSansFallback-LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-nanum/copyright ${MRV_TRANSLATIONS_DIR}/Nanum-LICENSE
    DEPENDS mrv_text_outliner ${translations_sources}/make_skeleton.py ${translation_texts}
            ${drawing_generator} ${drawing_content}
    COMMENT "Setting the translations"
    VERBATIM)
add_custom_target(mrv_translations ${content_in_all} DEPENDS ${MRV_TRANSLATIONS_DIR}/0417_i18n.gz)
