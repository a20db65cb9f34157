# Areas join the build by name, so that a folder lost in a merge or a rename
# stops the configure step instead of quietly dropping its library, tests or
# benchmarks.

# mrv_add_areas(area ...): add_subdirectory for each area, in the order given
# (an area comes after those it links to). Each must have a CMakeLists.txt.
# The area's own libraries that read JUCE start from the precompiled JUCE
# headers (cmake/MrvJucePch.cmake), and all of them are unity builds
# (cmake/MrvUnity.cmake).
function(mrv_add_areas)
    foreach(area ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
            message(FATAL_ERROR "area ${area} is listed in ${CMAKE_CURRENT_LIST_FILE} "
                "but ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt does not exist")
        endif()
        add_subdirectory(${area})
        mrv_area_libraries(${CMAKE_CURRENT_SOURCE_DIR}/${area} libraries)
        foreach(library ${libraries})
            mrv_unity_build(${library})
            mrv_reads_juce(${library} reads_juce)
            if(reads_juce)
                mrv_use_juce_pch(${library})
            endif()
        endforeach()
    endforeach()
endfunction()

# mrv_area_libraries(dir out): the project's static and object libraries
# defined in dir and its subfolders (JUCE's plug-in targets are not ours).
function(mrv_area_libraries dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(libraries "")
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^mrv_" AND type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
            list(APPEND libraries ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        mrv_area_libraries(${subdir} more)
        list(APPEND libraries ${more})
    endforeach()
    set(${out} ${libraries} PARENT_SCOPE)
endfunction()
