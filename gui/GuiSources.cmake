# Sources of the declarative GUI library (namespace vf::gui), relative to the project root.
# They are compiled into the plug-in's shared code, so the framework is compiled only once.
set(TAMSEL_GUI_SOURCES
    gui/ColourIdNames.cpp
    gui/FontaudioIconNames.cpp
    gui/FontaudioTypeface.cpp
    gui/ForkawesomeTypeface.cpp
    gui/TypefaceList.cpp
    gui/layout/LayoutEngine.cpp
    gui/layout/LayoutComp.cpp
)
