// The whole editor as a user sees it after audio ran through the processor, written to the
// build folder as "editor.png" for people to look at, with a few of its pixels checked.
#include "editor/FerrinAudioProcessorEditor.h"
#include "editor/MeterComponent.h"
#include "engine/FerrinAudioProcessor.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EditorSnapshot, ShowsTheWholeWindowWithLiveMeters)
{
    FerrinAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    PlainParameterValues::set (processor, "multiband", 1.0f);
    PlainParameterValues::set (processor, "range", 40.0f);

    std::unique_ptr<FerrinAudioProcessorEditor> editor (dynamic_cast<FerrinAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    // A second of a chord of 80 Hz, 1 kHz and 8 kHz, loud enough to clip after leveling.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int n = 0; n < 94; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const auto t = (float) (n * 512 + i) / 48000.0f;
                const auto w = juce::MathConstants<float>::twoPi * t;
                buffer.setSample (ch, i, 0.6f * std::sin (80.0f * w) + 0.3f * std::sin (1000.0f * w) + 0.1f * std::sin (8000.0f * w));
            }

        processor.processBlock (buffer, midi);

        if (n % 3 == 0)
            editor->timerCallback();
    }

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 540);
    ASSERT_EQ (image.getHeight(), 380);

    EXPECT_TRUE (GuiTest::writeBesideTests (image, "editor.png"));

    // The window's background and the header panel.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xFF373737u);
    EXPECT_EQ (image.getPixelAt (270, 22).getARGB(), 0xFF424242u);

    // Each meter shows its band's peak before leveling (bright red) from the bottom up, and
    // behind it the peak after leveling (dim), which the leveler brings up to full scale.
    auto* interface = editor->getChildComponent (0);
    ASSERT_NE (interface, nullptr);

    for (auto* child : interface->getChildren())
        if (auto* meter = dynamic_cast<MeterComponent*> (child))
        {
            const auto bounds = meter->getBoundsInParent();
            SCOPED_TRACE (meter->getComponentID().toStdString());
            ASSERT_GT (bounds.getHeight(), 100);
            EXPECT_EQ (image.getPixelAt (bounds.getCentreX(), bounds.getBottom() - 2).getARGB(), 0xFFBB4646u);
            EXPECT_EQ (image.getPixelAt (bounds.getCentreX(), bounds.getY() + 1).getARGB(), 0xFF453434u);
        }
}
