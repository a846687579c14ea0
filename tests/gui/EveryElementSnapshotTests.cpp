// A template with every built-in element, bound to the plug-in's parameters, drawn in the
// library's style and written to the build folder as "every-element.png" for people to look at.
#include "tests/gui/EveryElementTemplate.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PlainParameterValues.h"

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

    // The output stage's radios and combo box say what the parameter means: 0 is the limiter,
    // 1 the clipper, which is its default.
    auto* limit = dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "limit"));
    auto* clip = dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "clip"));
    auto* mode = dynamic_cast<juce::ComboBox*> (interface.findComponentById (&interface, "mode"));
    ASSERT_NE (limit, nullptr);
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (mode, nullptr);

    EXPECT_EQ (PlainParameterValues::get (processor, "limiter"), 1.0f);
    EXPECT_EQ (clip->getButtonText(), "Clip");
    EXPECT_TRUE (clip->getToggleState());
    EXPECT_FALSE (limit->getToggleState());
    EXPECT_EQ (mode->getText(), "Clipper");

    PlainParameterValues::set (processor, "limiter", 0.0f);
    EXPECT_EQ (limit->getButtonText(), "Limit");
    EXPECT_TRUE (limit->getToggleState());
    EXPECT_FALSE (clip->getToggleState());
    EXPECT_EQ (mode->getText(), "Limiter");

    interface.setLookAndFeel (nullptr);
}
} // namespace
