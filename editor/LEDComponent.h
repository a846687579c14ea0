#pragma once

#include "gui/FactoryParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A round indicator: a dark disc with a red light inside whose opacity is the level, 0 to 1.
    A falling level fades a fifth of the way per update, a rising one lights at once.

    Message thread only; allocates nothing after construction. A NaN level counts as 0 (the
    clamp turns it into a number before it is stored).
*/
class LEDComponent : public juce::Component
{
public:
    /** Level 0, 24 by 24 pixels. */
    LEDComponent();
    ~LEDComponent() override;

    void paint (juce::Graphics&) override;

    /** Clamps to 0..1, smooths a fall, repaints when the stored level changes. */
    void setLevel (float newLevel);

    float getLevel() const noexcept { return level; }

private:
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDComponent)
};

/** A new LED at level 0, 24 by 24; reads no attribute. */
juce::Component* createLEDComponent (const vf::gui::FactoryParams& params);
