/*
 * Makes a small button whose clicks toggle its state, which also lights it; it is built like a
 * small button, then bound to a parameter when "param" is given.
 */
#include "editor/SmallToggleButton.h"

#include "gui/Interface.h"

SmallToggleButton::SmallToggleButton()
{
    setClickingTogglesState (true);
}

SmallToggleButton::~SmallToggleButton() = default;

juce::Component* createSmallToggleButton (vf::gui::Interface& owner, const vf::gui::FactoryParams& params)
{
    auto* button = new SmallToggleButton();
    configureSmallButton (*button, owner, params);

    if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
        owner.attachments.addButtonAttachment (param, button);

    return button;
}
