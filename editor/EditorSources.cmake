# Sources of the plug-in editor: its widgets, its look and feel and the editor itself, relative
# to the project root. Compiled into the plug-in's shared code beside the engine and the GUI library.
set(TAMSEL_EDITOR_SOURCES
    editor/FerrinAudioProcessorEditor.cpp
    editor/LookAndFeel.cpp
    editor/MeterComponent.cpp
    editor/LEDComponent.cpp
    editor/SwitchComponent.cpp
    editor/SmallButton.cpp
    editor/SmallToggleButton.cpp
)
