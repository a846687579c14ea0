/*
 * Draws the library's widgets on top of juce::LookAndFeel_V4 and manages one shared default
 * instance. getDefault creates that instance on first use, after making sure the desktop exists.
 * ensureInitialised installs an instance as the framework's default once, and the destructor
 * clears the shared pointer and, for an installed instance, hands the framework its own default
 * back. The drawing overrides share pressedOrHighlighted for pressed and hover shading, and take
 * their colours from the constructor's table or from the component. Popup menus, combo boxes and
 * slider text boxes all use defaultFont.
 */
#include "gui/LookAndFeel.h"

namespace vf::gui
{
namespace
{
/** The colour in which the block toggle draws, named "BlockToggle::toggleColor". */
constexpr int blockToggleColourId = 0x1001;
} // namespace

SmallCaretComponent::SmallCaretComponent (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner)
{
}

void SmallCaretComponent::paint (juce::Graphics& g)
{
    // The inherit flag lets the colour come from the caret's parents or from the look and feel
    // when the caret itself sets none.
    g.setColour (findColour (juce::CaretComponent::caretColourId, true));
    // Only the leftmost column is filled, so the caret is one pixel wide whatever width it is
    // given.
    g.fillRect (0, 0, 1, getHeight());
}

//==============================================================================
LookAndFeel* LookAndFeel::defaultInstance = nullptr;

void LookAndFeel::makeDesktopBeforeLookAndFeel()
{
    // Objects deleted at shutdown go in the reverse order of their making. An installed look and
    // feel hands the desktop back its own default when it is deleted; were the desktop made
    // after it (installing it makes one), the desktop would be gone by then and a new one would
    // be made in the middle of the shutdown and never deleted.
    juce::Desktop::getInstance();
}

LookAndFeel::LookAndFeel()
{
    // Colours set here are the fallbacks that a component's findColour reaches when neither it nor
    // its parents set that id.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x77000000));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF677D82));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFB2BDC0));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF343434));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF373737));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF272727));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xFF343434));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xFFBB4646));
    // This id is not one of the framework's; only code that asks for blockToggleColourId reads it.
    setColour (blockToggleColourId, juce::Colour (0xFFF95A4C));
}

LookAndFeel::~LookAndFeel()
{
    // Any instance clears the pointer, derived styles included; getDefault makes a new one.
    defaultInstance = nullptr;

    // Only an instance that ensureInitialised installed resets the framework default; an instance
    // that was never installed leaves the installed one alone.
    if (initialised)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

LookAndFeel* LookAndFeel::getDefault()
{
    // The destructor clears this pointer, so once the framework deletes the instance at shutdown,
    // a later call makes a fresh one.
    if (defaultInstance == nullptr)
    {
        // The desktop is made first so that, at shutdown, the framework deletes the instance
        // before the desktop.
        makeDesktopBeforeLookAndFeel();
        defaultInstance = new LookAndFeel();
    }

    return defaultInstance;
}

bool LookAndFeel::isInitialised() const
{
    return initialised;
}

void LookAndFeel::ensureInitialised()
{
    // Repeated calls do nothing; the flag also tells the destructor to uninstall.
    if (! initialised)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (this);
        initialised = true;
    }
}

//==============================================================================
namespace
{
juce::Colour pressedOrHighlighted (juce::Colour colour, bool highlighted, bool down)
{
    // Down takes precedence over highlighted, so a pressed button under the mouse is darkened, not
    // brightened.
    if (down)
        return colour.darker (0.4f);

    return highlighted ? colour.brighter (0.4f) : colour;
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The rectangle is inset half a pixel and one pixel smaller, so its edges lie on pixel
    // centres; jmax keeps a 0-sized button from giving a negative size.
    const juce::Rectangle<float> area (0.5f, 0.5f,
                                       (float) juce::jmax (0, button.getWidth() - 1),
                                       (float) juce::jmax (0, button.getHeight() - 1));

    g.setColour (pressedOrHighlighted (backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));

    const auto leftFree = ! button.isConnectedOnLeft();
    const auto rightFree = ! button.isConnectedOnRight();

    // A side joined to a neighbour keeps square corners, so connected buttons read as one bar. The
    // four flags select top-left, top-right, bottom-left and bottom-right in that order: a button
    // connected only on its left gets square left corners.
    if (leftFree && rightFree)
    {
        g.fillRoundedRectangle (area, 4.0f);
        return;
    }

    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 4.0f, 4.0f,
                              leftFree, rightFree, leftFree, rightFree);
    g.fillPath (path);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The box is three quarters of the height, capped at 15, then grown by a tenth: a 20- or
    // 40-pixel button gives 16.5, and a 10-pixel one gives 8.25.
    const auto tickWidth = juce::jmin (0.75f * (float) button.getHeight(), 15.0f) * 1.1f;

    // The box sits 4 pixels from the left and is centred vertically.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId, true));
    g.setFont (toggleFont);

    // The opacity is set after the colour, so it halves the text colour of a disabled button.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    auto area = button.getLocalBounds();
    // Text starts 10 pixels past the rounded box width and keeps 2 pixels clear on the right; each
    // jmin stops the removal from exceeding what is left of a narrow button.
    area.removeFromLeft (juce::jmin (area.getWidth(), juce::roundToInt (tickWidth) + 10));
    area.removeFromRight (juce::jmin (area.getWidth(), 2));

    g.drawFittedText (button.getButtonText(), area, juce::Justification::centredLeft, 10, 0.0f);
}

void LookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                               bool ticked, bool, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Ticked and unticked boxes differ in colour (tickColourId versus tickDisabledColourId) and in
    // the white dot.
    const auto colour = component.findColour (ticked ? juce::ToggleButton::tickColourId
                                                     : juce::ToggleButton::tickDisabledColourId, true);

    g.setColour (pressedOrHighlighted (colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillRoundedRectangle (x, y, w, h, 4.0f);

    if (ticked)
    {
        g.setColour (juce::Colour (0xFFFFFFFF));
        // The dot is inset 5 pixels on each side; jmax makes a box under 10 pixels give a
        // zero-size dot, as with the 8.25 box of a 10-pixel button.
        g.fillEllipse (x + 5.0f, y + 5.0f, juce::jmax (0.0f, w - 10.0f), juce::jmax (0.0f, h - 10.0f));
    }
}

//==============================================================================
void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId, true));
    // This outline is a plain one-pixel rectangle in outlineColourId, the same whether or not the
    // editor has focus.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // Every editor drawn with this look and feel gets the one-pixel caret.
    return new SmallCaretComponent (keyFocusOwner);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // No menu component is passed, so the colour comes from the look and feel itself; the border
    // is that colour brightened by 0.4.
    const auto background = findColour (juce::PopupMenu::backgroundColourId);

    g.fillAll (background);
    g.setColour (background.brighter (0.4f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    // The framework's item drawing, which takes its font from getPopupMenuFont().
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColourToUse);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    // Shared with combo boxes and slider text boxes, so changing defaultFont changes all three.
    return defaultFont;
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return defaultFont;
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    // Bar styles fill from the start edge to sliderPos in the track colour and draw no thumbs.
    // Horizontally, x 0 with sliderPos 40 fills 40 pixels; vertically, the fill runs from
    // sliderPos down to y + height.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId, true));

        if (style == juce::Slider::LinearBar)
            g.fillRect (juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f));
        else
            g.fillRect (juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));

        return;
    }

    const auto horizontal = style == juce::Slider::LinearHorizontal
                         || style == juce::Slider::TwoValueHorizontal
                         || style == juce::Slider::ThreeValueHorizontal;
    const auto twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    const auto threeValue = style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;

    // The track is a quarter of the cross size, at most 14: a 24-pixel-high horizontal slider gets
    // 6, and a 100-pixel one gets 14.
    const auto trackWidth = juce::jmin (14.0f, 0.25f * (horizontal ? fh : fw));
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::square);

    // Maps a position along the slider onto the track's centre line.
    const auto pointAt = [&] (float position)
    {
        return horizontal ? juce::Point<float> (position, fy + fh * 0.5f)
                          : juce::Point<float> (fx + fw * 0.5f, position);
    };

    // Vertical tracks run from the bottom up, so the filled part grows upwards with the value.
    const auto start = horizontal ? juce::Point<float> (fx, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const auto end = horizontal ? juce::Point<float> (fx + fw, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy);

    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId, true));
    g.strokePath (background, stroke);

    juce::Path value;

    // A two-value slider fills between its thumbs, a three-value slider from the minimum thumb to
    // the current value, and any other style from the track start to the value.
    if (twoValue)
    {
        value.startNewSubPath (pointAt (minSliderPos));
        value.lineTo (pointAt (maxSliderPos));
    }
    else if (threeValue)
    {
        value.startNewSubPath (pointAt (minSliderPos));
        value.lineTo (pointAt (sliderPos));
    }
    else
    {
        value.startNewSubPath (start);
        value.lineTo (pointAt (sliderPos));
    }

    g.setColour (slider.findColour (juce::Slider::trackColourId, true));
    g.strokePath (value, stroke);

    if (twoValue || threeValue)
    {
        const auto diameter = trackWidth * 2.0f;
        const auto colour = slider.findColour (juce::Slider::thumbColourId, true);
        // The minimum thumb is offset by this, capped at four tenths of the cross size, while the
        // maximum thumb is offset by trackWidth.
        const auto sr = juce::jmin (trackWidth, 0.4f * (horizontal ? fh : fw));

        if (horizontal)
        {
            // The two pointers sit on opposite sides of the track. With y 0, height 24 and
            // trackWidth 6, the first is at max(0, 12 - 12) = 0 and the second at min(24 - 12, 12)
            // = 12.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, fy + fh * 0.5f - trackWidth * 2.0f), diameter, colour, 2);
            drawPointer (g, maxSliderPos - trackWidth, juce::jmin (fy + fh - trackWidth * 2.0f, fy + fh * 0.5f), diameter, colour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, fx + fw * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth, diameter, colour, 1);
            drawPointer (g, juce::jmin (fx + fw - trackWidth * 2.0f, fx + fw * 0.5f), maxSliderPos - sr, diameter, colour, 3);
        }
    }
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto disc = slider.findColour (juce::Slider::rotarySliderOutlineColourId, true);
    auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId, true);

    // The brighter fill is used for both the arc and the pointer.
    if (slider.isMouseOverOrDragging())
        fill = fill.brighter (0.2f);

    // A text box gets a wider margin (10 rather than 2).
    const auto inset = slider.getTextBoxPosition() != juce::Slider::NoTextBox ? 10.0f : 2.0f;
    // reduced() keeps width and height at 0 or more.
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (inset);
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    // The disc fills the whole square, and the arc sits inside it: a 60 by 80 area gives side 60
    // and radius 28 with the default inset.
    const auto radius = side * 0.5f - rotaryArcInset;

    g.setColour (disc);
    g.fillEllipse (juce::Rectangle<float> (side, side).withCentre (centre));

    // Linear between the start and end angles: position 0.5 gives their midpoint.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // A disabled slider gets no arc, only the disc and the pointer.
    if (slider.isEnabled())
    {
        // The component property "mode" selects the direction of fill; a missing or unknown mode
        // falls back to the slider's range.
        const auto mode = slider.getProperties()["mode"].toString();
        float from = rotaryStartAngle, to = angle;

        const auto counterClockwise = [&] { from = angle; to = rotaryEndAngle; };
        const auto bidirectional = [&]
        {
            from = 0.0f;
            // Bidirectional fill runs from angle 0, at the top, and ignores the start and end
            // angles. Position 0.5 gives an empty arc, and positions below it give negative
            // angles, so the arc grows the other way.
            to = 2.0f * ((sliderPosProportional - 0.5f) * 2.51327f);
        };

        if (mode == "clockwise")
        {
        }
        else if (mode == "counter-clockwise")
        {
            counterClockwise();
        }
        else if (mode == "bidirectional")
        {
            bidirectional();
        }
        else
        {
            // For a range such as -12 to 12 the arc is bidirectional, and for -12 to 0 it runs
            // from the pointer to the end; any other range keeps the clockwise fill from the
            // start.
            const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();

            if (minimum < 0.0 && maximum > 0.0)
                bidirectional();
            else if (minimum < 0.0 && maximum == 0.0)
                counterClockwise();
        }

        // Centring the stroke half its thickness inside radius keeps the arc's outer edge on
        // radius.
        const auto arcRadius = radius - rotaryArcThickness * 0.5f;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);

        g.setColour (fill);
        g.strokePath (arc, juce::PathStrokeType (rotaryArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::square));
    }

    // The pointer stops short of the arc: a radius of 28 with inset 2 gives length 24.
    const auto length = radius - 2.0f * rotaryArcInset;
    // Subtracting this offset makes angle 0 give (0, -length), straight up with y growing
    // downwards, so the pointer matches the arc, whose angle 0 is also at the top.
    const auto end = centre + juce::Point<float> (length * std::cos (angle - 1.5707964f), length * std::sin (angle - 1.5707964f));

    g.setColour (fill);
    g.drawLine (centre.x, centre.y, end.x, end.y, rotaryPointerThickness);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The framework's label is kept, with only its font replaced.
    label->setFont (defaultFont);
    return label;
}
} // namespace vf::gui
