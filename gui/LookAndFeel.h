#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    The library's drawing style: a juce::LookAndFeel_V4 with the library's colours and the two
    fonts that an interface gives it when it first installs it (Interface::setLookAndFeel).
    The drawing of the library's own widgets comes with them.

    The first installation makes the object the framework's default look and feel; destroying
    an installed one makes the framework fall back to its own. The framework deletes every
    instance at shutdown. Message thread only.
*/
class LookAndFeel : public juce::LookAndFeel_V4,
                    public juce::DeletedAtShutdown
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** The library's own instance, created on first use. */
    static LookAndFeel* getDefault();

    bool isInitialised() const;

    /** Makes this the framework's default look and feel once. */
    void ensureInitialised();

protected:
    float rotaryArcInset = 2.0f;
    float rotaryPointerThickness = 2.0f;
    float rotaryArcThickness = 1.0f;
    juce::Font defaultFont { 14.0f, juce::Font::plain };   ///< popup menus, combo boxes, slider text boxes
    juce::Font toggleFont { 14.0f, juce::Font::plain };    ///< toggle-button text
    bool initialised = false;

private:
    friend class Interface;

    static LookAndFeel* defaultInstance;

    JUCE_DECLARE_NON_COPYABLE (LookAndFeel)
};
} // namespace vf::gui
