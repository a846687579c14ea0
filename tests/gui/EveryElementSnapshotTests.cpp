// A template with every built-in element, bound to the plug-in's parameters, drawn in the
// library's style and written to the build folder as "every-element.png" for people to look at.
#include "tests/gui/EveryElementTemplate.h"
#include "tests/support/GuiTestSupport.h"

#include "engine/FerrinAudioProcessor.h"
#include "gui/LookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
TEST (EveryElementSnapshot, BuildsBindsAndDrawsWithoutMessages)
{
    vf::gui::LookAndFeel style;
    FerrinAudioProcessor processor;

    // A few values away from their defaults, so the drawing shows them.
    for (auto [id, value] : { std::pair { "hardknee", 1.0f }, { "dc-offset-pre", 1.0f }, { "crossover-lock", 1.0f },
                              { "attack", 0.3f }, { "gain", 0.8f }, { "mix", 0.6f } })
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (value);
    }

    GuiTest::InspectableInterface interface;
    interface.valueTreeState = &processor.apvts;
    interface.setDefaultTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoRegular_ttf,
                                                                          (size_t) BinaryData::RobotoRegular_ttfSize));
    interface.setLookAndFeel (&style);
    interface.loadFromMemory (GuiTest::everyElementTemplate);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    interface.setSize (540, 380);
    const auto image = GuiTest::render (interface);
    EXPECT_EQ (image.getWidth(), 540);
    EXPECT_EQ (image.getHeight(), 380);

    // Every element is there, and bound where it names a parameter.
    EXPECT_EQ (interface.attachments.getNumAttachments(), 13);

    EXPECT_TRUE (GuiTest::writeBesideTests (image, "every-element.png"));

    interface.setLookAndFeel (nullptr);
}
} // namespace
