// The built bundle loaded through the framework's VST3 hosting, as a host application sees it.

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/HostedBundle.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each test gets an instance freshly loaded from the built bundle. SetUp checks, in order, that
// the bundle directory exists, that describing it yields exactly one plug-in, and that it loads. A
// fatal failure there stops SetUp and the test body does not run.
class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (HostedBundle::location().isDirectory()) << HostedBundle::location().getFullPathName();

        hosted.describe();
        ASSERT_EQ (hosted.descriptions.size(), 1);

        instance = load();
        ASSERT_NE (instance, nullptr);
    }

    // Returns whatever the bundle gives, null included. Error text is only reported as a non-fatal
    // failure, so each caller checks for null itself. SetUp uses it for the main instance and
    // SavesAndRestores uses it for a second one.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto loaded = hosted.load (error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return loaded;
    }

    // The index is in the order the host sees the parameters and is not bounds-checked; index 13
    // is the wrapper's bypass.
    juce::AudioProcessorParameter& parameter (int index)
    {
        return *instance->getParameters()[index];
    }

    HostedBundle hosted;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** Processes a block of a 1 kHz sine at half scale on every channel. */
juce::AudioBuffer<float> processSine (juce::AudioPluginInstance& plugin, int channels, int samples)
{
    // The phase restarts at sample 0 on every call, so successive blocks are not one continuous
    // sine. The 48000 in the formula only matches the plug-in when it was prepared at 48 kHz.
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));

    // An empty MIDI buffer is enough, because the plug-in neither accepts nor produces MIDI.
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    return buffer;
}

using SignalMeasures::allFinite;
} // namespace

TEST_F (HostedPlugin, DescribesItselfUnderItsIdentity)
{
    // Safe to index because SetUp asserted exactly one description.
    const auto& d = *hosted.descriptions[0];

    EXPECT_EQ (d.name, "Tamsel Compressor");
    EXPECT_EQ (d.descriptiveName, "Tamsel Compressor");
    EXPECT_EQ (d.manufacturerName, "Vellum Forge");
    EXPECT_EQ (d.version, "1.2.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_EQ (instance->getName(), "Tamsel Compressor");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (HostedPlugin, OffersThirteenParametersThenTheWrappersBypass)
{
    struct Expected { const char* name; const char* defaultText; };

    const Expected expected[] = {
        { "Attack",            "0.0 ms" },
        { "Release",           "30.0 ms" },
        { "Output Gain",       "0.0 dB" },
        { "Range",             "-99.0 dB" },
        { "Hard knee",         "Off" },
        { "Multiband",         "Off" },
        { "First crossover",   "500.0 Hz" },
        { "Second crossover",  "5000.0 Hz" },
        { "Crossover lock",    "Off" },
        { "DC Blocker (Pre)",  "Off" },
        { "DC Blocker (Post)", "Off" },
        { "Limiting mode",     "1" },
        { "Mix",               "100%" },
    };

    const auto& params = instance->getParameters();
    // 13 plug-in parameters plus the wrapper's bypass, which comes last.
    ASSERT_EQ (params.size(), 14);

    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        EXPECT_EQ (params[i]->getLabel(), "");
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].defaultText);
    }

    EXPECT_EQ (params[13], instance->getBypassParameter());
    EXPECT_EQ (params[13]->getName (100), "Bypass");
}

TEST_F (HostedPlugin, ShowsAndReadsTextsThroughTheHost)
{
    struct Case { int index; const char* typed; const char* shown; };

    // Each typed text goes to a normalised value and back to text. Texts outside a range land at
    // its end: "150" on Range shows -100.0 dB, "6" on Output Gain shows 0.0 dB, and "5" Hz on the
    // first crossover shows 10.0 Hz.
    const Case cases[] = {
        { 3,  "-20 dB",  "-20.0 dB" },  // range takes the magnitude
        { 3,  "150",     "-100.0 dB" },
        { 2,  "-12",     "-12.0 dB" },
        { 2,  "6",       "0.0 dB" },
        { 6,  "5",       "10.0 Hz" },
        { 7,  "1500 Hz", "1500.0 Hz" },
        { 12, "50%",     "50%" },
        { 0,  "12.5 ms", "12.5 ms" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.index);
        const auto normalised = p.getValueForText (c.typed);
        EXPECT_EQ (p.getText (normalised, 1024), c.shown) << p.getName (100) << " typed " << c.typed;
    }

    // The skewed ranges put their centres at the middle of the host's normalised range.
    EXPECT_EQ (parameter (2).getText (0.5f, 1024), "-12.0 dB");
    // Range's skew puts -36 dB at the middle; the crossover and Attack ranges put 500 Hz and 250
    // ms there.
    EXPECT_EQ (parameter (3).getText (0.5f, 1024), "-36.0 dB");
    EXPECT_EQ (parameter (6).getText (0.5f, 1024), "500.0 Hz");
    EXPECT_EQ (parameter (0).getText (0.5f, 1024), "250.0 ms");
}

TEST_F (HostedPlugin, AcceptsMonoAndStereoLayoutsOnly)
{
    // One input bus and one output bus, so only the channel sets vary between cases.
    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    using Set = juce::AudioChannelSet;
    // Mismatched or surround layouts are refused. After an accepted layout, the total output
    // channel count follows it.
    EXPECT_FALSE (instance->setBusesLayout (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->setBusesLayout (layoutOf (Set::create5point1(), Set::create5point1())));
    EXPECT_TRUE (instance->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (instance->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedPlugin, ProcessesStereoAndMonoBlocks)
{
    // Prepared at 48 kHz to match the rate hard-coded in processSine.
    instance->prepareToPlay (48000.0, 512);

    for (int block = 0; block < 8; ++block)
    {
        const auto out = processSine (*instance, 2, 512);
        ASSERT_TRUE (allFinite (out));
        EXPECT_GT (out.getMagnitude (0, 512), 0.0f);
        EXPECT_GT (out.getMagnitude (1, 0, 512), 0.0f);
    }

    // After eight sine blocks, silence in must still give exactly zero out on channel 0.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    instance->processBlock (silence, midi);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    // Resources are released before the layout changes, and the instance is prepared again
    // afterwards with a 256-sample block.
    instance->releaseResources();

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (instance->setBusesLayout (mono));

    instance->prepareToPlay (48000.0, 256);

    for (int block = 0; block < 8; ++block)
    {
        const auto out = processSine (*instance, 1, 256);
        ASSERT_TRUE (allFinite (out));
        EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
    }

    instance->releaseResources();
}

TEST_F (HostedPlugin, SavesAndRestoresStateThroughTheHost)
{
    // Output Gain is set through its text so the saved value is -24.0 dB; Multiband goes on, and
    // Mix goes to 0.25, which shows as 25%.
    parameter (2).setValueNotifyingHost (parameter (2).getValueForText ("-24"));
    parameter (5).setValueNotifyingHost (1.0f);
    parameter (12).setValueNotifyingHost (0.25f);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Into a second instance...
    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (second->getParameters()[2]->getCurrentValueAsText(), "-24.0 dB");
    EXPECT_EQ (second->getParameters()[5]->getCurrentValueAsText(), "On");
    EXPECT_EQ (second->getParameters()[12]->getCurrentValueAsText(), "25%");

    // ...and back into the first after it moved on.
    parameter (2).setValueNotifyingHost (1.0f);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (parameter (2).getCurrentValueAsText(), "-24.0 dB");
}

TEST_F (HostedPlugin, IgnoresBadStateFromTheHost)
{
    // Range takes the magnitude of what is typed, so "48" reads back as -48.0 dB.
    parameter (3).setValueNotifyingHost (parameter (3).getValueForText ("48"));

    // Neither the whole buffer (sizeof counts the terminating null) nor just its first 3 bytes may
    // change parameter 3.
    const char garbage[] = "\x0aParameters\x00\x00\x04\xff\xff\xff\x7f";
    instance->setStateInformation (garbage, (int) sizeof (garbage));
    instance->setStateInformation (garbage, 3);

    EXPECT_EQ (parameter (3).getCurrentValueAsText(), "-48.0 dB");
}

TEST_F (HostedPlugin, SplitsIntoThreeBandsThatAddUpFlat)
{
    // Range 0 dB lets a quiet signal through every leveler unchanged, and the clipper never
    // touches it: what is left is the crossover sum at -8 dB.
    parameter (3).setValueNotifyingHost (parameter (3).getValueForText ("0"));
    // Multiband on; Limiting mode 1 selects the clipper, per the output-stage note further down.
    parameter (5).setValueNotifyingHost (1.0f);
    parameter (11).setValueNotifyingHost (1.0f);
    // Range shows the negated magnitude, so 0 reads back as -0.0 dB.
    ASSERT_EQ (parameter (3).getCurrentValueAsText(), "-0.0 dB");

    instance->prepareToPlay (48000.0, 512);

    // 94 × 512 = 48128 samples, just over one second at 48 kHz.
    constexpr int blocks = 94; // about one second
    juce::AudioBuffer<float> output (2, blocks * 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                block.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 750.0 * (b * 512 + i) / 48000.0));

        instance->processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * 512, block, ch, 0, 512);
    }

    // the 750 Hz component over the last 24000 samples (375 whole periods)
    const auto amplitude = SignalMeasures::amplitudeAt (output, 1, 48000.0, 750.0, output.getNumSamples() - 24000, 24000);
    // 0.39810717 is the gain of -8 dB, 10^(-8/20). The measurement is taken on channel 1 only.
    EXPECT_NEAR (amplitude, 0.25 * 0.39810717, 1.0e-4);
    instance->releaseResources();
}

//==============================================================================
namespace
{
/** A host running the plug-in at a high sample rate, with some of its parameters moved first
    (normalised values, by index in the order the host sees them). */
struct HighRateCase
{
    // Used as the test's name suffix.
    const char* name;
    double sampleRate;
    // Pairs of host-order parameter index and normalised value, applied in order before
    // prepareToPlay.
    std::vector<std::pair<int, float>> normalisedValues;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo (const HighRateCase& c, std::ostream* os) { *os << c.name; }

class HostedPluginAtHighRates : public testing::TestWithParam<HighRateCase> {};

TEST_P (HostedPluginAtHighRates, SendsTheHostFiniteAudioWithoutDc)
{
    const auto& c = GetParam();
    HostedBundle hosted;
    hosted.describe();
    ASSERT_EQ (hosted.descriptions.size(), 1);

    juce::String error;
    // Each case loads its own instance at the case's rate, so the fixture-less test holds its own
    // HostedBundle.
    auto instance = hosted.load (error, c.sampleRate);
    ASSERT_NE (instance, nullptr) << error;

    for (const auto& [index, value] : c.normalisedValues)
        instance->getParameters()[index]->setValueNotifyingHost (value);

    constexpr int blockSize = 512;
    instance->prepareToPlay (c.sampleRate, blockSize);

    // Three seconds of a 997 Hz sine at -12 dBFS; the mean of the last 0.3 s shows any DC.
    const auto length = (int) (3.0 * c.sampleRate) / blockSize * blockSize;
    auto signal = TestSignals::sine (c.sampleRate, 997.0f, 0.25f, length);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        // This buffer refers to two channels of signal starting at start, without copying, so
        // processing is in place and signal ends up holding the output.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
        instance->processBlock (block, midi);
    }

    instance->releaseResources();

    EXPECT_TRUE (SignalMeasures::allFinite (signal));
    // 0.3 s of a 997 Hz sine is 299.1 periods. The sine's own mean over that window stays below
    // about 0.0003, far under the 0.05 limit, so what remains is DC.
    const auto tail = (int) (0.3 * c.sampleRate);

    for (int ch = 0; ch < 2; ++ch)
    {
        double sum = 0.0;

        for (int i = length - tail; i < length; ++i)
            sum += signal.getSample (ch, i);

        EXPECT_LT (std::abs (sum / tail), 0.05) << "channel " << ch;
    }
}

// 5 multiband, 6 and 7 the crossovers (0 is 10 Hz), 9 and 10 the DC blockers, 11 the output
// stage (0 limiter, 1 clipper)
const HighRateCase highRateCases[] = {
    { "MultibandCrossoversAtMinimumAt192k", 192000.0, { { 5, 1.0f }, { 6, 0.0f }, { 7, 0.0f } } },
    { "BothDcBlockersLimiterAt192k", 192000.0, { { 5, 1.0f }, { 6, 0.0f }, { 7, 0.0f }, { 9, 1.0f }, { 10, 1.0f }, { 11, 0.0f } } },
    { "PreDcBlockerClipperAt352k8", 352800.0, { { 9, 1.0f }, { 11, 1.0f } } },
    { "PostDcBlockerLimiterAt352k8", 352800.0, { { 10, 1.0f }, { 11, 0.0f } } },
    { "PreDcBlockerAt384k", 384000.0, { { 9, 1.0f } } },
};

// The name generator takes each case's name, so every name must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P (Table, HostedPluginAtHighRates, testing::ValuesIn (highRateCases),
                          [] (const testing::TestParamInfo<HighRateCase>& param) { return std::string (param.param.name); });
} // namespace

//==============================================================================
namespace
{
/** Crossovers as typed in a host, saved with the lock on. */
struct LockedStateCase
{
    const char* name;
    // Typed texts, such as "300 Hz", read through each crossover's getValueForText.
    const char* low;
    const char* high;
};

void PrintTo (const LockedStateCase& c, std::ostream* os) { *os << c.name; }

class HostedPluginLockedState : public testing::TestWithParam<LockedStateCase>
{
protected:
    // Host-order indices of the multiband switch, both crossovers and the lock.
    static constexpr int multiband = 5, crossoverLow = 6, crossoverHigh = 7, crossoverLock = 8;

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto loaded = hosted.load (error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return loaded;
    }

    /** Multiband on, the crossovers typed in with the lock off, then the lock as asked. */
    static void place (juce::AudioPluginInstance& plugin, const char* low, const char* high, bool locked)
    {
        const auto& params = plugin.getParameters();
        params[multiband]->setValueNotifyingHost (1.0f);
        // With the lock on, moving one crossover moves the other along, as the running cases below
        // check. So the lock is turned off before both values are typed and set last.
        params[crossoverLock]->setValueNotifyingHost (0.0f);
        params[crossoverLow]->setValueNotifyingHost (params[crossoverLow]->getValueForText (low));
        params[crossoverHigh]->setValueNotifyingHost (params[crossoverHigh]->getValueForText (high));
        params[crossoverLock]->setValueNotifyingHost (locked ? 1.0f : 0.0f);
    }

    static juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** The plug-in's own tree inside a host's state: the component state's bytes, in front of
        the wrapper's private data. */
    static juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostState)
    {
        // The host's state is XML whose IComponent child holds the component state in base64. An
        // invalid tree comes back when either is missing.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};

        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        return juce::ValueTree::readFromData (component.getData(), component.getSize());
    }

    /** Every parameter's normalised value as the host sees it. */
    static std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
    {
        // Includes the bypass, so the comparisons cover all 14 host values.
        std::vector<float> values;

        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    HostedBundle hosted;
};
} // namespace

TEST_P (HostedPluginLockedState, ComesBackExactlyEveryTime)
{
    const auto& c = GetParam();
    hosted.describe();
    ASSERT_EQ (hosted.descriptions.size(), 1);

    auto original = load();
    ASSERT_NE (original, nullptr);
    place (*original, c.low, c.high, true);
    // Taken once and kept; every later save must match it byte for byte.
    const auto saved = stateOf (*original);

    // Save and reopen in a fresh instance, four times over, as a host reopening a session.
    auto state = saved;
    std::vector<float> firstValues;

    for (int cycle = 1; cycle <= 4; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        auto reopened = load();
        ASSERT_NE (reopened, nullptr);
        reopened->setStateInformation (state.getData(), (int) state.getSize());

        const auto& params = reopened->getParameters();
        EXPECT_EQ (params[crossoverLow]->getCurrentValueAsText(), original->getParameters()[crossoverLow]->getCurrentValueAsText());
        EXPECT_EQ (params[crossoverHigh]->getCurrentValueAsText(), original->getParameters()[crossoverHigh]->getCurrentValueAsText());
        EXPECT_EQ (params[crossoverLock]->getCurrentValueAsText(), "On");

        // The first reopened instance sets the reference, and later cycles must match it exactly,
        // with no tolerance.
        if (cycle == 1)
            firstValues = hostValues (*reopened);
        else
            EXPECT_EQ (hostValues (*reopened), firstValues);

        state = stateOf (*reopened);
        // MemoryBlock equality compares size and contents.
        EXPECT_TRUE (state == saved) << "the state saved again is the one saved first";
    }

    // Into running instances that moved on, with the lock engaged at another spacing or off.
    for (const auto lockedBefore : { true, false })
    {
        SCOPED_TRACE (lockedBefore ? "running, locked" : "running, unlocked");
        auto running = load();
        ASSERT_NE (running, nullptr);
        // 700 Hz and 900 Hz give a spacing different from every case's, so a leftover spacing
        // would show.
        place (*running, "700 Hz", "900 Hz", lockedBefore);

        running->setStateInformation (saved.getData(), (int) saved.getSize());
        // Restoring over a running instance must give the same host values and the same saved
        // bytes as a fresh one, whether its lock was on or off before.
        EXPECT_EQ (hostValues (*running), firstValues);
        EXPECT_TRUE (stateOf (*running) == saved);

        // A single change from the host afterwards takes the other crossover along at the
        // restored spacing: the plug-in saves both.
        auto& low = *running->getParameters()[crossoverLow];
        auto& high = *running->getParameters()[crossoverHigh];
        low.setValueNotifyingHost (low.getValueForText ("100 Hz"));

        // The plug-in's tree holds each parameter's plain value, in hertz for the crossovers, in a
        // child found by its id property.
        const auto tree = pluginTreeOf (stateOf (*running));
        const auto plainOf = [&tree] (const char* id) { return (float) tree.getChildWithProperty ("id", id).getProperty ("value"); };
        // The spacing is in normalised units, taken from the first reopened instance.
        const auto spacing = firstValues[crossoverHigh] - firstValues[crossoverLow];

        EXPECT_NEAR (plainOf ("crossover-low"), 100.0f, 1.0e-3f);
        // The second crossover's plain value is turned back into a normalised value through its
        // text. It must sit at low's normalised value plus the restored spacing.
        EXPECT_NEAR (high.getValueForText (juce::String (plainOf ("crossover-high"))), low.getValue() + spacing, 1.0e-5f);
    }
}

// Close, middle and wide spacings.
const LockedStateCase lockedStateCases[] = {
    { "Bass",     "300 Hz",  "650 Hz" },
    { "Mids",     "1300 Hz", "3200 Hz" },
    { "FarApart", "40 Hz",   "12000 Hz" },
};

INSTANTIATE_TEST_SUITE_P (Table, HostedPluginLockedState, testing::ValuesIn (lockedStateCases),
                          [] (const testing::TestParamInfo<LockedStateCase>& param) { return std::string (param.param.name); });
