#pragma once

#include "gui/Interface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    A dialog window that shows an interface of its own and hides itself when a watched
    component is deleted (for instance the editor that opened it). The interface is the
    dialog's content, not owned by the window base; load a template into it, and it sizes the
    dialog when it attaches.

    Closing only hides the dialog; its owner deletes it. Message thread only.
*/
class DialogWindow : public juce::DialogWindow,
                     public juce::ComponentListener
{
public:
    /** A dialog with the title, a dark background, closed (hidden) by the escape key, not yet
        on the desktop: the owner calls addToDesktop() or enterModalState() to show it. When
        componentToWatch is not null, the dialog listens to it from now on. */
    DialogWindow (const juce::String& title, juce::Component* componentToWatch);
    ~DialogWindow() override;

    void closeButtonPressed() override;
    void componentBeingDeleted (juce::Component&) override;

    Interface interface;

protected:
    juce::Component* watchTarget = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogWindow)
};
} // namespace vf::gui
