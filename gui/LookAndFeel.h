#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/** The caret of every text editor in the library's style: a bar one pixel wide over its whole
    height, in CaretComponent::caretColourId as found from the caret upwards. */
class SmallCaretComponent : public juce::CaretComponent
{
public:
    explicit SmallCaretComponent (juce::Component* keyFocusOwner);

    void paint (juce::Graphics&) override;
};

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

    /** Makes the framework's desktop if there is none yet. A process-wide instance that the
        framework deletes at shutdown must be made after the desktop: call this first. */
    static void makeDesktopBeforeLookAndFeel();

    bool isInitialised() const;

    /** Makes this the framework's default look and feel once. */
    void ensureInitialised();

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;
    juce::Font getPopupMenuFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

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
