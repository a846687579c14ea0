#pragma once

#include "gui/Box.h"
#include "gui/Factory.h"
#include "gui/Interface.h"
#include "gui/InterfaceEventSink.h"
#include "gui/layout/LayoutEngine.h"
#include "tests/support/SmallTestProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

/** What GUI tests share: an interface whose state they can read, an event sink that records,
    small elements of their own, and rendering. */
namespace GuiTest
{
/** An interface whose protected state tests may read. */
class InspectableInterface : public vf::gui::Interface
{
public:
    using Interface::attachMode;
    using Interface::components;
    using Interface::idMap;
    using Interface::layoutInvalid;
    using Interface::messages;
    using Interface::resizable;
    using Interface::root;
    using Interface::templateFile;
    using Interface::templates;

    juce::StringArray messageTexts() const
    {
        juce::StringArray texts;

        for (const auto& message : messages)
            texts.add (message.text);

        return texts;
    }

    /** One message of the given type (1 error, 0 warning) and text, and no other. */
    bool hasOnlyMessage (int type, const juce::String& text) const
    {
        return messages.size() == 1 && messages[0].type == type && messages[0].text == text;
    }
};

/** Records the loading hooks and the events, in order. */
class RecordingSink : public vf::gui::InterfaceEventSink
{
public:
    void buttonClicked (juce::Button* button) override      { events.add ("click " + button->getComponentID()); }
    void sliderValueChanged (juce::Slider* slider) override { events.add ("slider " + slider->getComponentID()); }
    void interfaceLoaded() override                         { events.add ("loaded"); }
    void interfaceAboutToClear() override                   { events.add ("aboutToClear"); }
    void interfaceCleared() override                        { events.add ("cleared"); }

    juce::StringArray events;
};

//==============================================================================
/** The small test processor's state, a recording sink and an interface that uses both, into
    which a test loads a few elements at a time. */
struct ElementHost
{
    ElementHost()
    {
        interface.valueTreeState = &processor.apvts;
        interface.eventSink = &sink;
    }

    /** Loads the elements into a 400 by 300 interface and lays it out. */
    void load (const juce::String& elements)
    {
        interface.loadFromMemory (("<gui width='400' height='300'>" + elements + "</gui>").toRawUTF8());
        interface.setSize (400, 300);
        interface.performLayout();
    }

    /** The component built under the id; throws when there is none of that type. */
    template <typename Type>
    Type& find (const char* id)
    {
        auto* found = dynamic_cast<Type*> (interface.findComponentById (&interface, id));

        if (found == nullptr)
            throw std::runtime_error (std::string ("no component of that type: ") + id);

        return *found;
    }

    SmallTestProcessor processor;
    RecordingSink sink;
    InspectableInterface interface;
};

//==============================================================================
/** A container drawn as a box, with a base container model of its own. */
class PanelFactory : public vf::gui::Factory
{
public:
    explicit PanelFactory (std::uint32_t modelToUse) : model (modelToUse) {}

    juce::Component* create (const vf::gui::FactoryParams& params) override
    {
        auto* box = new vf::gui::Box();

        if (const juce::String colour (params.getString ("bgcolor", "")); colour.isNotEmpty())
            box->setColour (vf::gui::Box::backgroundColourId, owner->getColour (colour));

        return box;
    }

    int getLayoutModel (const vf::gui::FactoryParams&, vf::gui::LayoutComp::Ptr) override { return (int) model; }
    const char* defaultContain() override { return model == 0 ? "layout" : "start"; }

private:
    std::uint32_t model;
};

/** The elements every GUI test may use:
    "panel", "column", "row": boxes (free, column and row model) with "bgcolor";
    "text": a label sized 80 by 20 showing the element's text in its font, bound by "param";
    "fader": a horizontal slider 100 by 20 without text box, bound by "param", with events;
    "check": a toggle button 100 by 24 with the element's text, bound by "param", with events;
    "choice": a toggle button 100 by 24 standing for "value" in the "param" button group. */
inline void registerTestFactories (vf::gui::Interface& interface)
{
    using vf::gui::FactoryParams;
    namespace contain = vf::gui::layout::contain;

    interface.registerFactory ("panel", new PanelFactory (contain::layout));
    interface.registerFactory ("column", new PanelFactory (contain::column));
    interface.registerFactory ("row", new PanelFactory (contain::row));

    auto* owner = &interface;

    interface.registerFactory ("text", [owner] (const FactoryParams& params) -> juce::Component*
    {
        auto* label = new juce::Label();
        label->setText (params.getText(), juce::dontSendNotification);
        label->setSize (80, 20);

        if (params.getBool ("editable", false))
            label->setEditable (true, false, false);

        if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
            owner->attachments.addLabelAttachment (param, label);

        return label;
    });

    interface.registerFactory ("fader", [owner] (const FactoryParams& params) -> juce::Component*
    {
        auto* slider = new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setSize (100, 20);

        if (params.events && owner->eventSink != nullptr)
            slider->addListener (owner->eventSink);

        if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
            owner->attachments.addSliderAttachment (param, slider);

        return slider;
    });

    interface.registerFactory ("check", [owner] (const FactoryParams& params) -> juce::Component*
    {
        auto* button = new juce::ToggleButton (params.getText());
        button->setSize (100, 24);

        if (params.events && owner->eventSink != nullptr)
            button->addListener (owner->eventSink);

        if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
            owner->attachments.addButtonAttachment (param, button);

        return button;
    });

    interface.registerFactory ("choice", [owner] (const FactoryParams& params) -> juce::Component*
    {
        auto* button = new juce::ToggleButton (params.getText());
        button->setSize (100, 24);

        if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
            owner->attachments.addButtonGroupAttachment (param, button, params.getFloat ("value", 0.0f));

        return button;
    });
}

//==============================================================================
/** The component as drawn, children and messages included, at scale 1. */
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Writes the image as a PNG file of that name beside the test program, for people to look
    at; false when it cannot be written. */
inline bool writeBesideTests (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** An editor that only hosts what is added to it. */
class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor (juce::AudioProcessor& processorToEdit) : AudioProcessorEditor (processorToEdit) {}
    void paint (juce::Graphics&) override {}
};
/** How many elements deep the tree goes (the root alone is 1); text elements do not count.
    Walked without recursion, so any depth can be measured. */
inline int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);

        for (auto* child : element->getChildIterator())
            if (! child->isTextElement())
                pending.push_back ({ child, depth + 1 });
    }

    return deepest;
}
} // namespace GuiTest
