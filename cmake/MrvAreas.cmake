# Areas join the build by name, so that a folder lost in a merge or a rename
# stops the configure step instead of quietly dropping its library, tests or
# benchmarks.

# mrv_add_areas(area ...): add_subdirectory for each area, in the order given
# (an area comes after those it links to). Each must have a CMakeLists.txt.
function(mrv_add_areas)
    foreach(area ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
            message(FATAL_ERROR "area ${area} is listed in ${CMAKE_CURRENT_LIST_FILE} "
                "but ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt does not exist")
        endif()
        add_subdirectory(${area})
    endforeach()
endfunction()
