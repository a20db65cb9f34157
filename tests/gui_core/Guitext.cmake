# Tests of fonts, text styles, shaped lines, paragraphs, the text components
# and the text helpers. Each links the installed-fonts set-up, which copies
# the build's installed fonts into a private XDG data folder before any test runs.
set(guitext_dir ${CMAKE_CURRENT_LIST_DIR}/text)

mrv_add_gtest(mrv_gui_text_test
    SOURCES ${guitext_dir}/InstalledTextFonts.cpp ${guitext_dir}/FontsTest.cpp ${guitext_dir}/TextShapingTest.cpp
            ${guitext_dir}/ParagraphTest.cpp ${guitext_dir}/GuiTextHelpersTest.cpp ${guitext_dir}/LanguageGoldenTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}")
mrv_use_golden_images(mrv_gui_text_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

mrv_add_gtest(mrv_gui_text_components_test
    SOURCES ${guitext_dir}/InstalledTextFonts.cpp ${guitext_dir}/TextComponentsTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}")

mrv_add_gtest(mrv_gui_text_threads_test
    SOURCES ${guitext_dir}/InstalledTextFonts.cpp ${guitext_dir}/TextThreadsTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    TSAN)
