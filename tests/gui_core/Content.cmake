# The product's content: fonts, translations and the whole drawing document.
set(content_dir ${CMAKE_CURRENT_SOURCE_DIR}/content)
mrv_add_gtest(mrv_gui_content_test
    SOURCES ${content_dir}/ContentFiles.cpp ${content_dir}/ContentFonts.cpp ${content_dir}/FontContentTest.cpp
    LIBS mrv::gui_resources mrv::skia
    DEFINITIONS
        MRV_EMBEDDED_RESOURCE_DIR="${MRV_EMBEDDED_RESOURCE_DIR}"
        MRV_INSTALLED_ASSETS_DIR="${MRV_INSTALLED_ASSETS_DIR}"
        MRV_TRANSLATIONS_FILE="${MRV_TRANSLATIONS_DIR}/0417_i18n.gz"
        MRV_SYSTEM_PYTHON="${MRV_SYSTEM_PYTHON}"
        MRV_FONT_BUILDER="${PROJECT_SOURCE_DIR}/resources/fonts/make_fonts.py")
target_include_directories(mrv_gui_content_test PRIVATE ${content_dir})
add_dependencies(mrv_gui_content_test mrv_installed_content)
mrv_use_golden_images(mrv_gui_content_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)

mrv_add_gtest(mrv_gui_translations_test
    SOURCES ${content_dir}/ContentFiles.cpp ${content_dir}/TranslationsTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    DEFINITIONS
        MRV_EMBEDDED_RESOURCE_DIR="${MRV_EMBEDDED_RESOURCE_DIR}"
        MRV_INSTALLED_ASSETS_DIR="${MRV_INSTALLED_ASSETS_DIR}"
        MRV_TRANSLATIONS_FILE="${MRV_TRANSLATIONS_DIR}/0417_i18n.gz"
        MRV_SYSTEM_PYTHON="${MRV_SYSTEM_PYTHON}"
        MRV_FONT_BUILDER="${PROJECT_SOURCE_DIR}/resources/fonts/make_fonts.py"
        MRV_TRANSLATION_SOURCES="${PROJECT_SOURCE_DIR}/resources/translations"
        MRV_DRAWING_CONTENT="${PROJECT_SOURCE_DIR}/resources/drawing/content.json"
        MRV_TEXT_OUTLINER="$<TARGET_FILE:mrv_text_outliner>"
        MRV_INSTALL_CONTENT="${PROJECT_SOURCE_DIR}/scripts/install-content.sh"
        MRV_BUILD_DIR="${CMAKE_BINARY_DIR}")
target_include_directories(mrv_gui_translations_test PRIVATE ${content_dir})
add_dependencies(mrv_gui_translations_test mrv_translations mrv_installed_content)
mrv_use_golden_images(mrv_gui_translations_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)
