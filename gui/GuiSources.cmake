# Sources of the declarative GUI library (namespace vf::gui), relative to the project root.
# They are compiled into the plug-in's shared code, so the framework is compiled only once.
set(TAMSEL_GUI_SOURCES
    gui/Attachment.cpp
    gui/AttachmentRegistry.cpp
    gui/BlockToggle.cpp
    gui/BoundedXmlReader.cpp
    gui/Box.cpp
    gui/BuiltInFactories.cpp
    gui/ColourIdNames.cpp
    gui/DialogWindow.cpp
    gui/Factory.cpp
    gui/FactoryParams.cpp
    gui/FontaudioIconNames.cpp
    gui/FontaudioTypeface.cpp
    gui/ForkawesomeTypeface.cpp
    gui/ImageHeader.cpp
    gui/Interface.cpp
    gui/LookAndFeel.cpp
    gui/Nav.cpp
    gui/RegularFile.cpp
    gui/Template.cpp
    gui/TextNumbers.cpp
    gui/TypefaceList.cpp
    gui/VariableResolvers.cpp
    gui/layout/LayoutEngine.cpp
    gui/layout/LayoutComp.cpp
)
