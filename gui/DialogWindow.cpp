#include "gui/DialogWindow.h"

namespace vf::gui
{
DialogWindow::DialogWindow (const juce::String& title, juce::Component* componentToWatch)
    : juce::DialogWindow (title, juce::Colours::darkgrey, true, false),
      watchTarget (componentToWatch)
{
    setUsingNativeTitleBar (false);
    setContentNonOwned (&interface, true);

    if (watchTarget != nullptr)
        watchTarget->addComponentListener (this);
}

DialogWindow::~DialogWindow()
{
    if (watchTarget != nullptr)
        watchTarget->removeComponentListener (this);

    // The interface goes before the window base; the base must not keep a pointer to it.
    clearContentComponent();
}

void DialogWindow::closeButtonPressed()
{
    setVisible (false);
}

void DialogWindow::componentBeingDeleted (juce::Component& component)
{
    if (&component != watchTarget)
        return;

    watchTarget = nullptr;
    closeButtonPressed();
}
} // namespace vf::gui
