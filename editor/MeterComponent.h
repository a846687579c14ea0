#pragma once

#include "gui/FactoryParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A vertical level meter: a bright bar for the peak (value A), a dim bar behind it (value B)
    and a one-pixel line at the threshold, all linear gains drawn on a decibel scale from -100
    to 0 dB whose middle is -12 dB. Falling values glide down a fifth of the way per update,
    rising ones jump.

    Message thread only; allocates nothing after construction. A NaN value compares unequal to
    anything, so it is stored and repaints; it then draws nothing (not above 0).
*/
class MeterComponent : public juce::Component
{
public:
    MeterComponent();
    ~MeterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Updates the two bars (falling values smoothed) and the threshold (as given); repaints
        only when something stored changes. */
    void setValues (float a, float b, float newThreshold);

    float getValueA() const noexcept    { return valueA; }
    float getValueB() const noexcept    { return valueB; }
    float getThreshold() const noexcept { return threshold; }

    /** Where a linear gain sits on the meter, 0 at the bottom to 1 at the top: its decibels
        (floored at -100, as is a gain of 0 or less, and kept at most 0) mapped through the
        skewed -100..0 dB range. */
    static float proportionOfGain (float gain);

private:
    float valueA = 0.0f;
    float valueB = 0.0f;
    float threshold = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

/** A new meter with all values 0 and no size; reads no attribute. */
juce::Component* createMeterComponent (const vf::gui::FactoryParams& params);
