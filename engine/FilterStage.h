#pragma once

#include "engine/DoublePrecisionSection.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

//==============================================================================
/**
    A multi-type IIR filter for up to two channels.

    Each channel runs a cascade of juce::dsp::IIR::Filter<float> sections. Section i of
    channel 1 shares the coefficient object of section i of channel 0, so both channels
    always filter identically, but every section keeps its own memory.

    Designing is lazy: the setters only record the new value and mark what has to be
    redone, and the next sample that goes through the stage redesigns the coefficients
    (and, when type, order or sample rate changed, clears the memories first). Callers
    that must not allocate on the audio thread call applyPendingDesign() beforehand.

    Only channels 0 and 1 have cascades; any other channel index passes its samples
    through unchanged (the engine's buses are mono or stereo, so this never filters less
    than asked for in practice, and it never indexes outside the two cascades).

    Every design is also made in double precision. A section that float cannot run as designed,
    its poles too close to the unit circle or placed noticeably away from where the double design
    puts them (a low cut-off at a high sample rate: the DC blocker's second-order 10 Hz sections
    from 88.2 kHz up; see SinglePrecisionStability::canRunInFloat), runs with the double design,
    in place of its float section; every other section is exactly the framework's float filter.
    Both are chosen where the coefficients are designed, never per sample.
*/
class FilterStage
{
public:
    /** The filter kinds understood by setType(). Any other value filters nothing. */
    enum Type
    {
        none                = 0,
        allPass             = 1,
        butterworthHighPass = 2,
        butterworthLowPass  = 3,
        bandPass            = 4,
        highShelf           = 5,
        lowShelf            = 6,
        peak                = 7,
        notch               = 8
    };

    using Section  = juce::dsp::IIR::Filter<float>;
    using Cascade  = std::vector<Section>;
    using Cascades = std::array<Cascade, 2>;

    //==============================================================================
    FilterStage() = default;
    ~FilterStage() = default;

    //==============================================================================
    /** Changes the filter kind; a new value redesigns and clears the memories. */
    void setType (int newType);

    /** Changes the sample rate used by every design; a new value redesigns and clears the memories. */
    void setSampleRate (double newSampleRate);

    /** Changes the cut-off, centre or corner frequency; a new value redesigns but keeps the memories. */
    void setFrequency (float newFrequency);

    /** Changes the Butterworth order (types 2 and 3) or the number of all-pass sections (type 1);
        a new value redesigns and clears the memories.
    */
    void setOrder (int newOrder);

    /** Changes the quality factor of types 1 and 4 to 8; a new value redesigns but keeps the memories. */
    void setQ (float newQ);

    /** Changes the linear gain factor of types 5, 6 and 7; a new value redesigns but keeps the memories. */
    void setGain (float newGain);

    //==============================================================================
    /** Filters every channel of the context's block in place: exactly what processSample gives
        for each channel in turn, with channels 0 and 1 run side by side. Audio thread; designs
        (and so allocates) only when a change is pending, like the next processSample would.
        The context's bypass flag is deliberately ignored: the owner decides whether to call this.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Runs one sample through the given channel's cascade, designing first if a change is pending. */
    float processSample (int channel, float sample);

    /** Designs the sections for the current settings and installs them in both channels. */
    void updateCoefficients();

    /** Clears the memory of every section of both channels. */
    void resetState();

    /** Does now the design work that the next processed sample would otherwise do, so that the
        owner can move the allocations off the audio thread (e.g. into prepareToPlay). It changes
        no output: like the next sample, it leaves everything alone for type 0 and for a peak
        with a gain of exactly 1.
    */
    void applyPendingDesign();

    //==============================================================================
    int getType() const noexcept                    { return type; }
    double getSampleRate() const noexcept           { return sampleRate; }
    float getFrequency() const noexcept             { return frequency; }
    int getOrder() const noexcept                   { return order; }
    float getQ() const noexcept                     { return Q; }
    float getGain() const noexcept                  { return gain; }

    /** True when the next sample (or applyPendingDesign) will design the coefficients again. */
    bool isCoefficientsDirty() const noexcept       { return coefficientsDirty; }

    /** True when the next sample (or applyPendingDesign) will clear every section's memory. */
    bool isStateDirty() const noexcept              { return stateDirty; }

    /** The section cascades of channels 0 and 1, for inspecting the current design. */
    const Cascades& getFilters() const noexcept     { return filters; }

    /** True when the given section of the current design runs in double precision, its float
        coefficients being too close to the unit circle or tuned away from the design (see
        SinglePrecisionStability). */
    bool runsInDoublePrecision (size_t section) const noexcept;

private:
    //==============================================================================
    /** Type 0, and a peak that would neither boost nor cut, need no filter at all; skipping
        them also skips the design, so switching to them and back costs nothing.
    */
    bool passesUnchanged() const noexcept;

    /** Designs the sections again in double precision, gives every section whose float design
        cannot run as designed (SinglePrecisionStability::canRunInFloat) its double design, and
        hands the memories over where a section changes precision. May allocate. */
    void chooseSectionPrecision (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& designs);

    /** A section's stand-in in double precision, in use only where float cannot hold the design. */
    struct DoubleStandIn
    {
        DoublePrecisionSection section;
        bool inUse = false;
    };

    //==============================================================================
    Cascades filters;
    std::vector<DoubleStandIn> standIns;    // one per section, shared by both channels
    double sampleRate = 0.0;
    int type = none;
    float frequency = 0.0f;
    int order = 1;
    float Q = 1.0f;
    float gain = 1.0f;
    bool coefficientsDirty = true;
    bool stateDirty = true;

    JUCE_DECLARE_NON_COPYABLE (FilterStage)
};
