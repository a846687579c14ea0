#pragma once

#include "gui/Factory.h"

namespace vf::gui
{
/**
    The library's own elements. Every interface registers them from its constructor
    (Interface::registerDefaultFactories); an application may replace any of them by
    registering a factory of its own under the same name.

    Shared behaviour: colour attributes go through the owner's getColour; "events" adds the
    owner's event sink as the component's listener; "param" binds the component through the
    owner's attachment registry, as the last step of create.
*/

/** "box" (0, free model), "vbox" (1, column) and "hbox" (2, row): a Box with "corner",
    "border", "bgcolor", "bordercolor"; vbox and hbox add "spacing" to their children's bottom
    or right margins, all but the last child's. */
class BoxFactory : public Factory
{
public:
    explicit BoxFactory (int boxType);

    juce::Component* create (const FactoryParams&) override;
    void finishLayout (const FactoryParams&, LayoutComp::Ptr node, LayoutComp::Ptr parentNode) override;
    int getLayoutModel (const FactoryParams&, LayoutComp::Ptr node) override;
    const char* defaultContain() override;

    const int type;
};

/** "button": a TextButton, 100 by 24. */
class ButtonFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "combo": a ComboBox whose "item" children are its items; no size of its own. */
class ComboFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
    bool acceptsChild (const FactoryParams&, LayoutComp::Ptr node) override;
};

/** "img": an ImageComponent showing "src": a regular file beside the template of at most
    Interface::maxImageFileBytes, else the embedded resource of that name with "." replaced
    by "_". */
class ImageFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "knob": a rotary slider, 64 by 80 with a 64 by 16 text box. */
class KnobFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "label": a Label as large as its text plus 10 by its font's height. */
class LabelFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "nav": a Nav whose child elements are its pages; "default" is the page shown first. */
class NavFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
    void finishLayout (const FactoryParams&, LayoutComp::Ptr node, LayoutComp::Ptr parentNode) override;
};

/** "radio": a ToggleButton in radio group "group", bound as the member for "value". */
class RadioFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "slider": a bar or linear slider, 100 by 32, with "range" as min, max and interval. */
class SliderFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "textedit": a TextEditor as large as its text plus 10 by its font's height. */
class TextEditorFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "toggle": a ToggleButton, 100 by 24. */
class ToggleFactory : public Factory
{
public:
    juce::Component* create (const FactoryParams&) override;
};

/** "blocktoggle": a BlockToggle with "icon", font, text and "color"; no size of its own. */
class BlockToggleFactory : public Factory
{
public:
    BlockToggleFactory();

    juce::Component* create (const FactoryParams&) override;
};
} // namespace vf::gui
