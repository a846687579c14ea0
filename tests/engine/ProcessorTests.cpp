/*
 * Tests of FerrinAudioProcessor's fixed behaviour, each on its own fresh processor. They cover its
 * name, MIDI flags and single program, its one stereo input and output bus, and which input and
 * output layouts it accepts. They also check that the six meter levels start at zero, that
 * bypassed processing leaves the audio unchanged and zeroes the meters, and that createEditor
 * returns an editor tied to the processor.
 */
#include "engine/FerrinAudioProcessor.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (Processor, IdentityAndPrograms)
{
    FerrinAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tamsel Compressor");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Out-of-range indices 1, 7 and -1 get the same treatment as 0: selecting stays at program 0
    // and renaming leaves the name empty.
    for (int index : { 0, 1, 7, -1 })
    {
        EXPECT_EQ (processor.getProgramName (index), "");
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        processor.changeProgramName (index, "Renamed");
        EXPECT_EQ (processor.getProgramName (index), "");
    }
}

TEST (Processor, DeclaresOneStereoInputAndOneStereoOutput)
{
    FerrinAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    auto* input = processor.getBus (true, 0);
    auto* output = processor.getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (output->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (input->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabledByDefault());
}

TEST (Processor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    struct Case { Set in, out; bool accepted; };

    // Only matching mono or stereo pairs pass; a disabled side is refused, and so are two discrete
    // channels, even though their channel count equals stereo's.
    const Case cases[] = {
        { Set::mono(),             Set::mono(),             true },
        { Set::stereo(),           Set::stereo(),           true },
        { Set::stereo(),           Set::mono(),             false },
        { Set::mono(),             Set::stereo(),           false },
        { Set::disabled(),         Set::stereo(),           false },
        { Set::disabled(),         Set::mono(),             false },
        { Set::stereo(),           Set::disabled(),         false },
        { Set::create5point1(),    Set::create5point1(),    false },
        { Set::quadraphonic(),     Set::quadraphonic(),     false },
        { Set::createLCR(),        Set::createLCR(),        false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    FerrinAudioProcessor processor;

    for (const auto& c : cases)
    {
        // A layout is built by hand with one bus on each side and checked without changing the
        // processor's own layout.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, StartsWithSilentMeters)
{
    FerrinAudioProcessor processor;

    // Six meter levels, each starting at 0.
    ASSERT_EQ (processor.meterLevels.size(), 6u);

    for (auto& level : processor.meterLevels)
        EXPECT_EQ (level.load(), 0.0f);
}

TEST (Processor, BypassLeavesInputUntouchedAndClearsMeters)
{
    FerrinAudioProcessor processor;
    // Prepared first, at 48 kHz with 64-sample blocks, before processing.
    processor.prepareToPlay (48000.0, 64);

    // Each meter is set to a non-zero value so that clearing it can be seen.
    for (auto& level : processor.meterLevels)
        level.store (0.7f);

    juce::AudioBuffer<float> buffer (2, 64);

    // A ramp from -0.32 at sample 0 to 0.31 at sample 63, inverted on the right channel, so any
    // change or channel swap shows up.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.01f * (float) (i - 32) * (ch == 0 ? 1.0f : -1.0f));

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    // Exact equality: bypass must not alter any sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    for (auto& level : processor.meterLevels)
        EXPECT_EQ (level.load(), 0.0f);
}

TEST (Processor, CreatesAnEditor)
{
    FerrinAudioProcessor processor;
    // The unique_ptr owns the editor and deletes it at the end of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (editor, nullptr);
    // The editor must refer back to this processor.
    EXPECT_EQ (&editor->processor, &processor);
}
