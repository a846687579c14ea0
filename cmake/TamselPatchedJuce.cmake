# The framework, patched. Debian's juce-modules-source ships faults in the VST3 wrapper that reach
# the bundle (see cmake/juce-patches/ and the README). At configure time the modules are copied
# from Debian's package into the build tree, the patches listed in cmake/juce-patches/series are
# applied to the copy, and find_package(JUCE) is pointed at a copy of Debian's JUCEConfig.cmake
# that adds the module targets from the patched copy. Debian's files are never written; its CMake
# helpers (JUCEModuleSupport.cmake, JUCEUtils.cmake) and juceaide are used as they are.
#
# Include before find_package(JUCE ...). The copy is made again only when something it is made
# from changes: a patch, the series, Debian's package (its list of file checksums) or this file.

set(TAMSEL_SYSTEM_JUCE_DIR "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5"
    CACHE PATH "Debian's JUCE CMake package, whose modules the build copies and patches")

set(tamsel_juce_patch_dir "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set(tamsel_patched_juce_dir "${CMAKE_BINARY_DIR}/juce-patched")
set(tamsel_patched_juce_modules "${tamsel_patched_juce_dir}/modules")
set(tamsel_patched_juce_config_dir "${tamsel_patched_juce_dir}/cmake")

function(tamsel_prepare_patched_juce)
    set(system_config "${TAMSEL_SYSTEM_JUCE_DIR}/JUCEConfig.cmake")
    set(system_version "${TAMSEL_SYSTEM_JUCE_DIR}/JUCEConfigVersion.cmake")

    if(NOT EXISTS "${system_config}" OR NOT EXISTS "${system_version}")
        message(FATAL_ERROR "No JUCE 7.0.5 CMake package in ${TAMSEL_SYSTEM_JUCE_DIR} (Debian's juce-modules-source; scripts/setup installs it). Set TAMSEL_SYSTEM_JUCE_DIR to the folder holding its JUCEConfig.cmake.")
    endif()

    file(READ "${system_config}" config)

    if(NOT config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
        message(FATAL_ERROR "${system_config} does not name its modules folder (JUCE_MODULES_DIR): not the JUCE package these patches are made for")
    endif()
    set(system_modules "${CMAKE_MATCH_1}")

    if(NOT IS_DIRECTORY "${system_modules}")
        message(FATAL_ERROR "JUCE's modules folder ${system_modules} (named in ${system_config}) does not exist")
    endif()

    find_program(TAMSEL_PATCH_PROGRAM patch)
    if(NOT TAMSEL_PATCH_PROGRAM)
        message(FATAL_ERROR "The build patches JUCE with GNU patch, which is not installed (scripts/setup installs it)")
    endif()

    # What the copy is made from, in one fingerprint.
    set(inputs "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" "${tamsel_juce_patch_dir}/series" "${system_config}")
    file(STRINGS "${tamsel_juce_patch_dir}/series" patch_names REGEX "^[^#]")
    set(patches)
    foreach(name IN LISTS patch_names)
        string(STRIP "${name}" name)
        if(name STREQUAL "")
            continue()
        endif()
        if(NOT EXISTS "${tamsel_juce_patch_dir}/${name}")
            message(FATAL_ERROR "cmake/juce-patches/series lists ${name}, which is not in ${tamsel_juce_patch_dir}")
        endif()
        list(APPEND patches "${tamsel_juce_patch_dir}/${name}")
    endforeach()
    list(APPEND inputs ${patches})

    # dpkg's checksum lists of Debian's packages (juce-modules-source and its -data) change
    # whenever any of their files does.
    file(GLOB dpkg_sums "/var/lib/dpkg/info/juce-modules-source*.md5sums")
    list(SORT dpkg_sums)
    list(APPEND inputs ${dpkg_sums})

    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})

    set(fingerprint "modules: ${system_modules}\n")
    foreach(input IN LISTS inputs)
        file(SHA256 "${input}" hash)
        string(APPEND fingerprint "${hash}  ${input}\n")
    endforeach()

    set(stamp "${tamsel_patched_juce_dir}/fingerprint")
    set(previous "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()

    if(previous STREQUAL fingerprint AND IS_DIRECTORY "${tamsel_patched_juce_modules}"
       AND EXISTS "${tamsel_patched_juce_config_dir}/JUCEConfig.cmake")
        message(STATUS "JUCE: patched modules in ${tamsel_patched_juce_modules} are up to date")
    else()
        string(TIMESTAMP started "%s")

        # The files that the previous copy's patches changed. Made again from Debian's file, such
        # a file would get back Debian's timestamp, older than the objects compiled from its
        # patched form, and look unchanged to the build tool: the objects would keep a patch that
        # is gone. They are given the time of this copy instead.
        set(patched_list "${tamsel_patched_juce_dir}/patched-files")
        set(previously_patched "")
        if(EXISTS "${patched_list}")
            file(STRINGS "${patched_list}" previously_patched)
        endif()

        file(REMOVE_RECURSE "${tamsel_patched_juce_dir}")

        # Timestamps are kept: files no patch touches look unchanged to the build tool.
        file(COPY "${system_modules}/" DESTINATION "${tamsel_patched_juce_modules}")

        foreach(patch IN LISTS patches)
            get_filename_component(patch_name "${patch}" NAME)
            set(patch_command "${TAMSEL_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                -p1 -d "${tamsel_patched_juce_modules}" -i "${patch}")

            execute_process(COMMAND ${patch_command} --dry-run
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${tamsel_patched_juce_dir}")
                message(FATAL_ERROR "The JUCE patch cmake/juce-patches/${patch_name} no longer applies to ${system_modules} "
                    "(has Debian's juce-modules-source changed?). Update or drop the patch, and the series. patch said:\n${output}")
            endif()

            execute_process(COMMAND ${patch_command}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${tamsel_patched_juce_dir}")
                message(FATAL_ERROR "Applying the JUCE patch cmake/juce-patches/${patch_name} failed:\n${output}")
            endif()
        endforeach()

        foreach(path IN LISTS previously_patched)
            if(EXISTS "${tamsel_patched_juce_modules}/${path}")
                file(TOUCH "${tamsel_patched_juce_modules}/${path}")
            endif()
        endforeach()

        # The files these patches change ("+++ b/<file>"), for the next copy.
        set(now_patched "")
        foreach(patch IN LISTS patches)
            file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
            foreach(line IN LISTS targets)
                string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*$" "\\1" path "${line}")
                list(APPEND now_patched "${path}")
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES now_patched)
        list(JOIN now_patched "\n" now_patched_text)
        file(WRITE "${patched_list}" "${now_patched_text}\n")

        # Debian's package files with the modules folder replaced by the copy; everything else
        # (the CMake helpers, juceaide, the LV2 helper) stays Debian's.
        string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${TAMSEL_SYSTEM_JUCE_DIR}" patched_config "${config}")
        string(REPLACE "${system_modules}" "${tamsel_patched_juce_modules}" patched_config "${patched_config}")
        string(FIND "${patched_config}" "juce_add_module(\"${tamsel_patched_juce_modules}/" uses_copy)
        if(uses_copy EQUAL -1)
            message(FATAL_ERROR "${system_config} does not add its modules with juce_add_module from ${system_modules}: not the JUCE package these patches are made for")
        endif()

        file(WRITE "${tamsel_patched_juce_config_dir}/JUCEConfig.cmake"
            "# Generated from ${system_config} by cmake/TamselPatchedJuce.cmake: the module targets\n"
            "# come from the patched copy in ${tamsel_patched_juce_modules}.\n\n"
            "${patched_config}")
        configure_file("${system_version}" "${tamsel_patched_juce_config_dir}/JUCEConfigVersion.cmake" COPYONLY)

        # Written last: an interrupted copy is made again.
        file(WRITE "${stamp}" "${fingerprint}")

        string(TIMESTAMP finished "%s")
        math(EXPR seconds "${finished} - ${started}")
        list(LENGTH patches count)
        message(STATUS "JUCE: copied ${system_modules} and applied ${count} patches in ${seconds} s")
    endif()
endfunction()

tamsel_prepare_patched_juce()

# find_package(JUCE) finds the patched package, also in build folders configured before.
set(JUCE_DIR "${tamsel_patched_juce_config_dir}" CACHE PATH "JUCE's CMake package: the patched copy made by cmake/TamselPatchedJuce.cmake" FORCE)

# Call after find_package(JUCE ...): stops when the module targets do not come from the copy.
function(tamsel_check_patched_juce)
    foreach(module juce_core juce_audio_processors juce_audio_plugin_client)
        get_target_property(path juce::${module} INTERFACE_JUCE_MODULE_PATH)
        if(NOT path STREQUAL tamsel_patched_juce_modules)
            message(FATAL_ERROR "juce::${module} comes from ${path}, not from the patched copy ${tamsel_patched_juce_modules}: "
                "were the JUCE targets defined before cmake/TamselPatchedJuce.cmake ran?")
        endif()
    endforeach()
endfunction()
