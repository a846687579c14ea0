# The GUI library's two icon fonts, embedded as byte arrays of the library (namespace vf_gui_fonts,
# header "GuiIconFontData.h"), apart from the plug-in's own resources.
#
# fontaudio's licence keeps it out of this repository: the build reads it from the shared fonts
# folder beside the project. forkawesome comes from Debian's fonts-fork-awesome (scripts/setup).
# Both are copied into the build tree under fixed names, so that their symbols do not depend on
# where the files were found.

set(FONTAUDIO_TTF "${CMAKE_SOURCE_DIR}/../shared/fonts/fontaudio.ttf" CACHE FILEPATH
    "The fontaudio icon font (TrueType, 155 glyphs at U+F101..U+F19B)")
set(FORKAWESOME_TTF "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf" CACHE FILEPATH
    "The forkawesome icon font (TrueType forkawesome-webfont.ttf of Fork Awesome 1.2.0)")

if(NOT EXISTS "${FONTAUDIO_TTF}")
    message(FATAL_ERROR "The fontaudio icon font was not found at FONTAUDIO_TTF=\"${FONTAUDIO_TTF}\". "
        "Point the CMake cache variable FONTAUDIO_TTF at fontaudio.ttf (-DFONTAUDIO_TTF=/path/to/fontaudio.ttf).")
endif()

if(NOT EXISTS "${FORKAWESOME_TTF}")
    message(FATAL_ERROR "The forkawesome icon font was not found at FORKAWESOME_TTF=\"${FORKAWESOME_TTF}\". "
        "Run scripts/setup (it installs the Debian package fonts-fork-awesome), or point the CMake "
        "cache variable FORKAWESOME_TTF at forkawesome-webfont.ttf.")
endif()

set(tamsel_icon_font_dir "${CMAKE_CURRENT_BINARY_DIR}/gui_icon_fonts")
configure_file("${FONTAUDIO_TTF}" "${tamsel_icon_font_dir}/fontaudio.ttf" COPYONLY)
configure_file("${FORKAWESOME_TTF}" "${tamsel_icon_font_dir}/forkawesome.ttf" COPYONLY)

juce_add_binary_data(TamselGuiIconFonts
    HEADER_NAME GuiIconFontData.h
    NAMESPACE vf_gui_fonts
    SOURCES
        "${tamsel_icon_font_dir}/fontaudio.ttf"
        "${tamsel_icon_font_dir}/forkawesome.ttf")

# JUCE's rule regenerates the arrays only when the list of files changes: make it follow the files too.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TamselGuiIconFonts/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS "${tamsel_icon_font_dir}/fontaudio.ttf" "${tamsel_icon_font_dir}/forkawesome.ttf")

# Linked into the VST3 module: position-independent, and its symbols stay out of the module's exports.
set_target_properties(TamselGuiIconFonts PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

target_link_libraries(TamselCompressor PRIVATE TamselGuiIconFonts)

# The module carries the data whole, also before code linked into it refers to every part of it
# (the linker would otherwise leave unreferenced parts of the archive out).
target_sources(TamselCompressor_VST3 PRIVATE $<TARGET_OBJECTS:TamselGuiIconFonts>)
