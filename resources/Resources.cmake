# The plug-in's embedded resources (namespace BinaryData, header "BinaryData.h"): the editor's
# template, its three fonts and the header image. Resource names are the file names with "."
# replaced by "_" and "-" removed, e.g. "RobotoRegular_ttf".

set(tamsel_resource_files
    "${CMAKE_CURRENT_LIST_DIR}/interface.xml"
    "${CMAKE_CURRENT_LIST_DIR}/BankGothic.ttf"
    "${CMAKE_CURRENT_LIST_DIR}/Roboto-Regular.ttf"
    "${CMAKE_CURRENT_LIST_DIR}/Roboto-Bold.ttf"
    "${CMAKE_CURRENT_LIST_DIR}/Header.png")

juce_add_binary_data(TamselResources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${tamsel_resource_files})

# JUCE's rule regenerates the arrays only when the list of files changes: make it follow the files too.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TamselResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${tamsel_resource_files})

# Linked into the VST3 module: position-independent, and its symbols stay out of the module's exports.
set_target_properties(TamselResources PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

target_link_libraries(TamselCompressor PRIVATE TamselResources)

# The module carries the data whole, also before code linked into it refers to every part of it
# (the linker would otherwise leave unreferenced parts of the archive out).
target_sources(TamselCompressor_VST3 PRIVATE $<TARGET_OBJECTS:TamselResources>)
