# The content installed for the user beside the plug-in, made at build time in
# ${MRV_SHARED_DATA_DIR} with the layout of an XDG data folder:
#   Mervane/.assets/.textv.1, .textvi.1, .text2v.1 (and their licences)
# scripts/install-content.sh copies that tree into the user's data folder;
# tests point XDG_DATA_HOME at it (or at a copy).
set(MRV_SHARED_DATA_DIR ${CMAKE_BINARY_DIR}/share CACHE INTERNAL "")
set(MRV_INSTALLED_ASSETS_DIR ${MRV_SHARED_DATA_DIR}/Mervane/.assets CACHE INTERNAL "")

add_custom_command(
    OUTPUT ${MRV_INSTALLED_ASSETS_DIR}/.textv.1 ${MRV_INSTALLED_ASSETS_DIR}/.textvi.1 ${MRV_INSTALLED_ASSETS_DIR}/.text2v.1
    COMMAND ${MRV_SYSTEM_PYTHON} ${font_builder} installed ${MRV_INSTALLED_ASSETS_DIR}
    DEPENDS ${font_sources}
    COMMENT "Making the installed text fonts"
    VERBATIM)
add_custom_target(mrv_installed_content ALL
    DEPENDS ${MRV_INSTALLED_ASSETS_DIR}/.textv.1 ${MRV_INSTALLED_ASSETS_DIR}/.textvi.1 ${MRV_INSTALLED_ASSETS_DIR}/.text2v.1)
