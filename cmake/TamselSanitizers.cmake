# Sanitizer and fuzzer instrumentation. Included before the framework is found, so that the
# options below reach every target of the project: our own code and the framework's sources we
# compile, the plug-in module and the test host alike. Half-instrumented builds give false
# reports (a lock taken in uninstrumented code is invisible to ThreadSanitizer, a buffer
# allocated there is unknown to AddressSanitizer).
#
#   TAMSEL_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer; any undefined
#                            behaviour stops the program, like a memory error does
#   TAMSEL_SANITIZE=thread   ThreadSanitizer
#   TAMSEL_FUZZ=ON           libFuzzer targets; implies TAMSEL_SANITIZE=address

set(TAMSEL_SANITIZE "" CACHE STRING "Sanitizers for the whole build (clang only): empty, address (with undefined behaviour) or thread")
set_property(CACHE TAMSEL_SANITIZE PROPERTY STRINGS "" address thread)

if(TAMSEL_FUZZ AND TAMSEL_SANITIZE STREQUAL "")
    set(TAMSEL_SANITIZE address)
endif()

if(NOT TAMSEL_SANITIZE STREQUAL "")
    if(NOT TAMSEL_SANITIZE MATCHES "^(address|thread)$")
        message(FATAL_ERROR "TAMSEL_SANITIZE is '${TAMSEL_SANITIZE}': use address, thread or leave it empty")
    endif()

    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAMSEL_SANITIZE and TAMSEL_FUZZ need clang: configure a fresh build directory with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()

    if(TAMSEL_FUZZ AND NOT TAMSEL_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "TAMSEL_FUZZ builds with TAMSEL_SANITIZE=address, not '${TAMSEL_SANITIZE}'")
    endif()

    if(TAMSEL_SANITIZE STREQUAL "address")
        set(tamsel_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    else()
        set(tamsel_sanitizer_flags -fsanitize=thread)
    endif()

    # Reports need frames with files and lines; full debug information would double the size of
    # the framework's objects and the time to link them, for nothing a report shows.
    add_compile_options(${tamsel_sanitizer_flags} -fno-omit-frame-pointer -gline-tables-only)
    add_link_options(${tamsel_sanitizer_flags})

    if(TAMSEL_FUZZ)
        # Coverage feedback for libFuzzer everywhere; only the fuzzers link libFuzzer itself
        # (-fsanitize=fuzzer), the sanitizer runtime supplies empty hooks to everything else.
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()

# The plug-in module is linked with --no-undefined, but in a sanitized build its calls into the
# sanitizer runtime stay undefined: the runtime lives in the executable that loads the module
# (a test host), never in a shared library.
function(tamsel_allow_sanitizer_runtime_from_host target)
    if(NOT TAMSEL_SANITIZE STREQUAL "")
        target_link_options(${target} PRIVATE "LINKER:-z,undefs")
    endif()
endfunction()

# Assertions in the framework are compiled out of non-debug builds. The address-sanitized test
# run is where they are worth having: they log through juce::Logger (tests can count them) and
# the run goes on to let the sanitizers see what comes after.
function(tamsel_log_assertions_when_sanitized target)
    if(TAMSEL_SANITIZE STREQUAL "address")
        target_compile_definitions(${target} PUBLIC JUCE_LOG_ASSERTIONS=1)
    endif()
endfunction()

# The framework's copy compiled into the tests' host is the test's own machinery, not the
# plug-in: in the address build it keeps AddressSanitizer, which every allocation and access in
# the process must see, but leaves out the undefined-behaviour checks and the fuzzers' coverage,
# which are there for the code the plug-in ships (and would double the cost of compiling it).
# The thread build keeps ThreadSanitizer there too: it must see every lock and atomic.
function(tamsel_instrument_as_test_host target)
    if(TAMSEL_SANITIZE STREQUAL "address")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
        if(TAMSEL_FUZZ)
            target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
        endif()
    endif()
endfunction()
