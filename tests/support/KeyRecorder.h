#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Records the key presses that reach a component (a host's window holding a plug-in's view).
    Include it before any X header, whose KeyPress macro would clash with the framework's name.
    Message thread only. */
class KeyRecorder : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keyCodes.add (key.getKeyCode());
        return true;
    }

    juce::Array<int> keyCodes;
};
