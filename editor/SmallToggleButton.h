#pragma once

#include "editor/SmallButton.h"

/**
    A small button that a click turns on and off: red with a white icon while on.

    Message thread only, like its base.
*/
class SmallToggleButton : public SmallButton
{
public:
    SmallToggleButton();
    ~SmallToggleButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallToggleButton)
};

/** A new small toggle, read like a small button; a non-empty "param" then binds it through the
    owner's attachments, which warn about an unknown parameter or a missing value-tree state. */
juce::Component* createSmallToggleButton (vf::gui::Interface& owner, const vf::gui::FactoryParams& params);
