#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Counts a component's repaints without a window: the framework hands every repaint of a
    visible component to its cached image first, and stops there when the image answers false.
    The component owns the counter; the count lives with the test. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& counterToUse) : counter (counterToUse) {}

    /** Makes the component visible and counts its repaints from now on, starting at 0. */
    static void attach (juce::Component& component, int& counter)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new RepaintCounter (counter));
        counter = 0;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                          { ++counter; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++counter; return false; }
    void releaseResources() override {}

private:
    int& counter;
};
