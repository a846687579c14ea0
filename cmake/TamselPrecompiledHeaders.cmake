# Precompiled headers. The framework's module headers and GoogleTest are most of what one of our
# files parses: an engine, library, editor or test file takes seconds to read them and a fraction
# of that for its own code. Each target that compiles many of our files reads them once, into a
# precompiled header that its files then load.
#
# The framework's module sources (juce_core.cpp and the like) set up their module's configuration
# before they include its header, so they never get the precompiled header, whichever target
# compiles them. Source properties are scoped to a directory: call tamsel_skip_framework_sources
# from each directory whose targets compile the framework and have a precompiled header.

set(tamsel_framework_pch_headers
    <juce_audio_processors/juce_audio_processors.h>
    <juce_dsp/juce_dsp.h>
    <juce_gui_basics/juce_gui_basics.h>)

function(tamsel_precompile_headers target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

function(tamsel_skip_framework_sources)
    file(GLOB framework_sources
        "${tamsel_patched_juce_modules}/*/*.cpp"
        "${tamsel_patched_juce_modules}/*/*.mm"
        "${tamsel_patched_juce_modules}/*/*.c")
    set_source_files_properties(${framework_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
