/*
 * Gives tests an AudioProcessor whose only state is apvts, built in the constructor from
 * createLayout's three parameters. Every other override answers a fixed value or does nothing, and
 * processBlock leaves the buffer as it came, so the parameter tree is the one thing a test reads
 * or changes.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor with no sound of its own and a few parameters of the kinds a GUI binds:
    "choice" (an int of 0, 1 or 2), "level" (a float of -10 to 10 in steps of 0.5, shown with
    one decimal and " dB", parsed from such text) and "on" (a switch). */
class SmallTestProcessor : public juce::AudioProcessor
{
public:
    /* No UndoManager is passed, so changes made through the tree keep no undo history. */
    SmallTestProcessor()
        : apvts (*this, nullptr, "Parameters", createLayout())
    {
    }

    /* Static and reading no members, so the constructor's initializer can call it before apvts
       exists. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        /* Default 0. The normalised value maps 0, 1 and 2 to 0, 0.5 and 1. */
        layout.add (std::make_unique<juce::AudioParameterInt> ("choice", "Choice", 0, 2, 0));
        /* The text function prints one decimal, so -10 shows as "-10.0 dB". The parse function
           reads the leading number and ignores the suffix, so "2.5 dB" gives 2.5. */
        layout.add (std::make_unique<juce::AudioParameterFloat> ("level", "Level",
                                                                 juce::NormalisableRange<float> (-10.0f, 10.0f, 0.5f), 0.0f,
                                                                 juce::AudioParameterFloatAttributes()
                                                                     .withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1) + " dB"; })
                                                                     .withValueFromStringFunction ([] (const juce::String& t) { return t.getFloatValue(); })));
        layout.add (std::make_unique<juce::AudioParameterBool> ("on", "On", false));
        return layout;
    }

    const juce::String getName() const override                         { return "SmallTestProcessor"; }
    void prepareToPlay (double, int) override                            {}
    void releaseResources() override                                     {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                         { return 0.0; }
    bool acceptsMidi() const override                                    { return false; }
    bool producesMidi() const override                                   { return false; }
    juce::AudioProcessorEditor* createEditor() override                  { return nullptr; }
    bool hasEditor() const override                                      { return false; }
    /* One program, with an empty name, is all a host sees. */
    int getNumPrograms() override                                        { return 1; }
    int getCurrentProgram() override                                     { return 0; }
    void setCurrentProgram (int) override                                {}
    const juce::String getProgramName (int) override                     { return {}; }
    void changeProgramName (int, const juce::String&) override           {}
    /* Nothing is written or read here, so parameter values do not survive a save and load through
       the host. */
    void getStateInformation (juce::MemoryBlock&) override               {}
    void setStateInformation (const void*, int) override                 {}

    /* Public, so tests reach the parameters and attach controls to them directly. */
    juce::AudioProcessorValueTreeState apvts;
};
