# The preset URL's reader and writer alone, on the parameter table and JUCE's
# core, so that the fuzz harness and the tests link them without a window;
# the window gets the paste, the diagnostics and their popup item.
add_library(mrv_preset_url STATIC ${CMAKE_CURRENT_LIST_DIR}/PresetUrl.cpp)
target_include_directories(mrv_preset_url PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mrv_preset_url PUBLIC mrv::params_core mrv::juce_headers)
add_library(mrv::preset_url ALIAS mrv_preset_url)

target_sources(mrv_gui_editor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PresetUrlPaste.cpp)
target_link_libraries(mrv_gui_editor PUBLIC mrv::preset_url)

# The diagnostics: the system's facts, their collection, the report and the
# Diagnostics submenu's item. The report names the commit it was built from.
set(MRV_BUILD_ID "unknown" CACHE INTERNAL "The commit the diagnostics report names")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE MRV_GIT_HEAD
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE MRV_GIT_RESULT)
    if(MRV_GIT_RESULT EQUAL 0 AND MRV_GIT_HEAD)
        set(MRV_BUILD_ID "${MRV_GIT_HEAD}" CACHE INTERNAL "The commit the diagnostics report names")
    endif()
endif()
set(MRV_DIAGNOSTICS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SystemFacts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelDiagnostic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticTextCaches.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/KelDiagnostic.cpp
    PROPERTIES COMPILE_DEFINITIONS MRV_BUILD_ID="${MRV_BUILD_ID}")
target_sources(mrv_gui_editor PRIVATE ${MRV_DIAGNOSTICS_SOURCES})
