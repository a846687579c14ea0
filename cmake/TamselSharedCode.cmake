# Links an executable of ours (test, benchmark, fuzzer) to the plug-in's shared code:
# the framework is compiled once, in that library, never again per executable.
function(tamsel_link_shared_code target)
    target_link_libraries(${target} PRIVATE TamselCompressor juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_include_directories(${target} PRIVATE
        ${CMAKE_SOURCE_DIR}
        $<TARGET_PROPERTY:TamselCompressor,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:TamselCompressor,COMPILE_DEFINITIONS>)
endfunction()
