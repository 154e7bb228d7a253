# Small changes to the installed framework, made without copying its source
# into the repository: the build copies one module from the installed modules
# folder into the build tree, applies patch files of our own to the copy, and
# points every target that compiles the module's sources at the copy.
#
#   lumarin_patch_framework_module(<module> <patch file>...)
#
# Each patch is a unified diff against the installed module (paths start with
# the module's folder, applied with -p1 from the modules folder) and says at its
# top why it exists. Patch only source files: other code still includes the
# installed headers, so a patched header would give two definitions of a class.

function(lumarin_patch_framework_module module)
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(staging "${CMAKE_BINARY_DIR}/framework-patches/staging")
    set(patched_root "${CMAKE_BINARY_DIR}/framework-patches/modules")

    file(REMOVE_RECURSE "${staging}")
    file(MAKE_DIRECTORY "${staging}")
    file(COPY "${installed}" DESTINATION "${staging}")

    foreach(patch IN LISTS ARGN)
        get_filename_component(patch "${patch}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
        execute_process(
            COMMAND patch --batch --forward --quiet -p1 -d "${staging}" -i "${patch}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to ${installed}:\n${output}")
        endif()
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
    endforeach()

    # Rewrite only files whose content changed, so a configure run does not
    # make every file of the module look new to the build. A header in the
    # copy only forwards to the installed one: a source that reaches the same
    # header once by its installed path and once by a path relative to the
    # copy then still reads one file, which include guards keep to one
    # definition.
    file(GLOB_RECURSE files RELATIVE "${staging}" "${staging}/${module}/*")
    foreach(file IN LISTS files)
        if(file MATCHES "\\.(h|hpp|hxx)$")
            file(CONFIGURE OUTPUT "${patched_root}/${file}"
                 CONTENT "#include \"${JUCE_MODULES_DIR}/${file}\"\n" @ONLY)
        else()
            configure_file("${staging}/${file}" "${patched_root}/${file}" COPYONLY)
        endif()
    endforeach()
    file(REMOVE_RECURSE "${staging}")

    # The module's own target and, for the plug-in client, its per-format
    # wrapper targets list the installed sources; swap in the copies.
    get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(sources AND sources MATCHES "${installed}/")
            string(REPLACE "${installed}/" "${patched_root}/${module}/" sources "${sources}")
            set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
        endif()
    endforeach()
endfunction()
