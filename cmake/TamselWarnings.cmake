# Warnings go on our own files only: the framework's sources flood GCC 12 with false positives.
# They are errors, with gcc and clang alike: a warning nobody has to fix is one nobody reads.
# Source properties are scoped to a directory: call this from the directory that defines the
# target compiling the files.
function(tamsel_own_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Werror")
endfunction()
