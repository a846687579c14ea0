// libFuzzer target: arbitrary bytes loaded as a template into an interface that has the
// library's own elements and the test elements registered and is bound to the plug-in's
// parameters.
//
// Beyond not crashing, hanging or exhausting memory, it checks that
//  - text the bounded reader accepts parses no deeper than the reader measured;
//  - a load ends either with a built tree or with messages that say why not;
//  - the interface never owns more components than its limit;
//  - laying out, drawing, moving parameters and clearing all go through, and so do the
//    asynchronous messages they posted, which are delivered before the next input.

#include "FuzzSupport.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"

#include "gui/BoundedXmlReader.h"

#include <cstdint>
#include <vector>

namespace
{
using GuiTest::depthOf;

using FuzzSupport::check;

/** The sink every input's interface reports to, kept for the whole run like the processor. */
GuiTest::RecordingSink& sink()
{
    static auto* instance = new GuiTest::RecordingSink();
    return *instance;
}

/** Delivers what is waiting in the message queue; without it every message posted by one input
    would stay queued for the rest of the run. */
void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void checkReader (const uint8_t* data, size_t size)
{
    const auto text = vf::gui::BoundedXmlReader::decodeText (data, size);
    int measured = 0;

    if (vf::gui::BoundedXmlReader::check (text, &measured).isEmpty())
    {
        check (measured <= vf::gui::BoundedXmlReader::maxNestingDepth, "measured depth within the limit");

        if (auto element = juce::parseXML (text))
            check (depthOf (*element) == measured, "the parser nests as deep as measured");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The framework and the desktop (which starts a process to ask for the dark mode) are made
    // before the first input, so that no input pays for them.
    FuzzSupport::processor();
    juce::Desktop::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = FuzzSupport::processor();
    checkReader (data, size);

    std::vector<char> text (data, data + size);
    text.push_back (0);

    {
        GuiTest::InspectableInterface interface;
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &processor.apvts;
        interface.eventSink = &sink();
        interface.setSize (200, 100);

        interface.loadFromMemory (text.data());

        check (interface.root != nullptr || ! interface.messages.isEmpty(), "a failed load says why");
        check (interface.components.size() <= vf::gui::Interface::maxComponents, "components within the limit");

        for (auto* component : interface.components)
            check (component->getParentComponent() == &interface, "built components are the interface's children");

        interface.performLayout();

        // Drawn at most 64 by 64 pixels: enough to reach every paint routine quickly.
        const auto area = interface.getLocalBounds().getIntersection ({ 0, 0, 64, 64 });

        if (! area.isEmpty())
            interface.createComponentSnapshot (area, true, 1.0f);

        // Parameters moving under the bound controls, on the message thread.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f - parameter->getValue());

        // Half the inputs have the posted messages delivered with the tree still there.
        if ((size & 1) != 0)
            drainMessages();

        interface.clear();
        check (interface.getNumChildComponents() == 0 && interface.attachments.getNumAttachments() == 0, "clear leaves nothing");
    }

    drainMessages();

    // What the sink heard would otherwise pile up from input to input.
    sink().events.clear();
    return 0;
}
