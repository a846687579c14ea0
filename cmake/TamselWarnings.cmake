# Warnings go on our own files only: the framework's sources flood GCC 12 with false positives.
function(tamsel_own_warnings)
    set_source_files_properties(${ARGN}
        DIRECTORY ${CMAKE_SOURCE_DIR}
        PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow")
endfunction()
