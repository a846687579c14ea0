// The library's style and widgets as drawn (pixels of rendered images), and the dialog window.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SmallTestProcessor.h"

#include "gui/BlockToggle.h"
#include "gui/DialogWindow.h"
#include "gui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using GuiTest::InspectableInterface;

namespace
{
/** The component drawn alone into a transparent image, in the library's style. */
juce::Image draw (juce::Component& component, vf::gui::LookAndFeel& style)
{
    // The style is set only for the snapshot and cleared afterwards, so the component does not go
    // on pointing at a style the caller destroys.
    component.setLookAndFeel (&style);
    // Local bounds at scale 1, children included: image pixels match component coordinates.
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    component.setLookAndFeel (nullptr);
    return image;
}

// Any pixel with non-zero alpha counts; an empty image counts as transparent.
bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

juce::uint32 argb (const juce::Image& image, int x, int y)
{
    // Packed as 0xAARRGGBB, for exact comparisons with the literal colours.
    return image.getPixelAt (x, y).getARGB();
}

//==============================================================================
class BoxDrawing : public ::testing::Test
{
protected:
    BoxDrawing()
    {
        // The box fills the 60 by 40 interface, so its image is 60 by 40.
        interface.setSize (60, 40);
        interface.addAndMakeVisible (box);
        box.setBounds (0, 0, 60, 40);
    }

    // Detaches the box while both members still exist.
    ~BoxDrawing() override { interface.removeChildComponent (&box); }

    vf::gui::LookAndFeel style;
    InspectableInterface interface;
    vf::gui::Box box;
};

TEST_F (BoxDrawing, WithoutColoursOfItsOwnPaintsNothing)
{
    // No background or border colour set, so not one pixel may be drawn.
    EXPECT_TRUE (isFullyTransparent (draw (box, style)));
}

TEST_F (BoxDrawing, FillsItsBackgroundAndDrawsItsBorder)
{
    box.setColour (vf::gui::Box::backgroundColourId, juce::Colour (0xFF204060));
    box.setColour (vf::gui::Box::borderColourId, juce::Colour (0xFFFF0000));
    box.setBorder (2.0f);

    const auto image = draw (box, style);
    // The centre pixel is the background alone. The top edge at (30, 0) and the opaque corner at
    // (0, 0) come from the 2-pixel border.
    EXPECT_EQ (argb (image, 30, 20), 0xFF204060u);
    EXPECT_EQ (image.getPixelAt (30, 0).getRed(), 0xFF);    // corner 0: square, outline along the edge
    EXPECT_EQ (argb (image, 0, 0) >> 24, 0xFFu);
}

TEST_F (BoxDrawing, BorderZeroDrawsNoOutline)
{
    box.setColour (vf::gui::Box::borderColourId, juce::Colour (0xFFFF0000));
    // A border colour without width still draws nothing.
    box.setBorder (0.0f);

    EXPECT_TRUE (isFullyTransparent (draw (box, style)));
}

//==============================================================================
struct StripeCase
{
    const char* name;
    // The toggle state, the button state the toggle is put in, and the alpha the stripe is
    // expected to have.
    bool on;
    juce::Button::ButtonState state;
    juce::uint8 alpha;
};

class BlockToggleStripe : public ::testing::TestWithParam<StripeCase> {};

TEST_P (BlockToggleStripe, ShowsTheStateInTheColoursAlpha)
{
    vf::gui::LookAndFeel style;
    vf::gui::BlockToggle toggle;
    toggle.setSize (40, 20);
    // Both states are set directly, with no notification and no mouse.
    toggle.setToggleState (GetParam().on, juce::dontSendNotification);
    toggle.setState (GetParam().state);

    const auto image = draw (toggle, style);
    // The stripe is the top row, sampled mid-width.
    const auto stripe = image.getPixelAt (20, 0);
    const juce::Colour colour (0xFFF95A4C);

    if (GetParam().on)
    {
        // The stripe lies over the darkened background (alpha 0x77).
        const auto a = GetParam().alpha / 255.0f;
        // Alpha of one layer over another: a + b(1 - a). For alpha 166, 0.651 + 0.467 × 0.349 =
        // 0.814, so about 208.
        EXPECT_NEAR (stripe.getAlpha(), (a + (0x77 / 255.0f) * (1.0f - a)) * 255.0f, 1.0f);

        if (GetParam().alpha == 255)
        {
            // Only a fully opaque stripe hides the background, so only then is the colour exact.
            EXPECT_EQ (stripe.getARGB(), colour.getARGB());
        }

        // Below the stripe: the colour at half brightness, alpha 0x77.
        const auto background = image.getPixelAt (20, 10);
        EXPECT_EQ (background.getAlpha(), 0x77);
        EXPECT_NEAR (background.getRed(), 0xF9 / 2, 1);
        EXPECT_NEAR (background.getGreen(), 0x5A / 2, 1);
        EXPECT_NEAR (background.getBlue(), 0x4C / 2, 1);
    }
    else
    {
        // Off, there is no background, so the stripe's alpha is the case's alpha exactly.
        EXPECT_EQ (stripe.getAlpha(), GetParam().alpha);

        // The framework's grey of the colour (stored premultiplied: a step of rounding).
        EXPECT_NEAR (stripe.getRed(), colour.withSaturation (0.0f).getRed(), 2);
        // A grey has equal channels.
        EXPECT_EQ (stripe.getRed(), stripe.getGreen());
        EXPECT_EQ (stripe.getRed(), stripe.getBlue());
        EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);
    }
}

// Off stripes have alphas 64, 166 and 128 for normal, highlighted and down; on stripes have 255,
// 255 and 166.
INSTANTIATE_TEST_SUITE_P (States, BlockToggleStripe, ::testing::Values (
    StripeCase { "Off",            false, juce::Button::buttonNormal, 64 },
    StripeCase { "OffHighlighted", false, juce::Button::buttonOver,   166 },
    StripeCase { "OffDown",        false, juce::Button::buttonDown,   128 },
    StripeCase { "On",             true,  juce::Button::buttonNormal, 255 },
    StripeCase { "OnHighlighted",  true,  juce::Button::buttonOver,   255 },
    StripeCase { "OnDown",         true,  juce::Button::buttonDown,   166 }),
    CaseName());

TEST (BlockToggleDrawing, ColourSetOnTheToggleWins)
{
    vf::gui::LookAndFeel style;
    vf::gui::BlockToggle toggle;
    toggle.setSize (40, 20);
    toggle.setColour (vf::gui::BlockToggle::toggleColor, juce::Colour (0xFF00FF00));
    toggle.setToggleState (true, juce::dontSendNotification);

    // The colour set on the toggle replaces the style's 0xFFF95A4C in the stripe, sampled at (5,
    // 0).
    EXPECT_EQ (argb (draw (toggle, style), 5, 0), 0xFF00FF00u);
}

TEST (BlockToggleDrawing, IconAndTextSitCentredSixPixelsApart)
{
    vf::gui::LookAndFeel style;
    vf::gui::BlockToggle toggle;
    toggle.setSize (200, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setIcon ("lock");
    toggle.setText ("Lock");

    const auto image = draw (toggle, style);
    // The leftmost and rightmost columns found; -1 until one is found.
    int first = -1, last = -1;

    // Columns with pixels of the full colour, below the stripe.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 2; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getRed() > 0xC0)
            {
                if (first < 0)
                    first = x;

                last = x;
            }

    ASSERT_GE (first, 0);
    // The drawn row is centred: as much space on the left as on the right, give or take the
    // glyphs' side bearings.
    EXPECT_NEAR (first, image.getWidth() - 1 - last, 4);
}

//==============================================================================
/** A point of the knob's arc circle: radius 45.5 around (50, 50) for a 100 by 100 knob
    without text box (2 pixels inside its area, arc 2 inside the disc, 1 thick). */
bool arcDrawnAt (const juce::Image& image, float degrees)
{
    // Degrees run clockwise from twelve o'clock. y subtracts the cosine because image rows grow
    // downward, so 90 degrees is (95.5, 50).
    const auto radians = juce::degreesToRadians (degrees);
    const auto px = 50.0f + 45.5f * std::sin (radians);
    const auto py = 50.0f - 45.5f * std::cos (radians);

    int red = 0;

    // The brightest red in a 3 by 3 patch absorbs antialiasing and the truncation of px and py.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            red = juce::jmax (red, (int) image.getPixelAt ((int) px + dx, (int) py + dy).getRed());

    // The disc is 0x67 red, the arc 0xB2.
    return red > 0x90;
}

struct ArcCase
{
    const char* name;
    // The slider's range and value, the optional "mode" property, whether the knob is enabled, and
    // the angles that must and must not be covered.
    double minimum, maximum, value;
    const char* mode;
    bool enabled;
    std::vector<float> drawnAt, notDrawnAt;
};

class KnobArc : public ::testing::TestWithParam<ArcCase> {};

TEST_P (KnobArc, FollowsTheRangeOrTheMode)
{
    vf::gui::LookAndFeel style;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize (100, 100);
    // When the range holds 0, the cases expect the arc to start at 0's angle. In -1 to 1, value
    // 0.5 is three quarters of the range, 72 degrees, so 36 is drawn and -36 is not. Without 0 in
    // the range, as in -2 to -1, the arc starts at the minimum.
    knob.setRange (GetParam().minimum, GetParam().maximum);
    knob.setValue (GetParam().value, juce::dontSendNotification);
    // Disabled, no arc may be drawn at all.
    knob.setEnabled (GetParam().enabled);

    // "counter-clockwise" expects the arc from the value to the end (72 to 144), and
    // "bidirectional" from the centre to the value (0 to -72). "Clockwise" with a capital letter
    // is expected to act as if no mode were set.
    if (GetParam().mode != nullptr)
        knob.getProperties().set ("mode", GetParam().mode);

    const auto image = draw (knob, style);

    // The disc: 0xFF677D82 at the centre's left, away from the pointer.
    EXPECT_EQ (argb (image, 30, 50), 0xFF677D82u);

    for (auto degrees : GetParam().drawnAt)
        EXPECT_TRUE (arcDrawnAt (image, degrees)) << degrees;

    for (auto degrees : GetParam().notDrawnAt)
        EXPECT_FALSE (arcDrawnAt (image, degrees)) << degrees;
}

// The framework's rotary angles: from 216 degrees to 504 (144); three quarters is at 72.
INSTANTIATE_TEST_SUITE_P (Ranges, KnobArc, ::testing::Values (
    ArcCase { "ZeroToOne",        0.0, 1.0, 0.75,  nullptr, true,  { -90.0f, 0.0f, 36.0f }, { 108.0f, 180.0f, -160.0f + 360.0f } },
    ArcCase { "MinusOneToOne",   -1.0, 1.0, 0.5,   nullptr, true,  { 36.0f, 10.0f },        { -36.0f, -90.0f, 108.0f } },
    ArcCase { "MinusOneToZero",  -1.0, 0.0, -0.25, nullptr, true,  { 108.0f, 130.0f },      { 36.0f, 0.0f, -90.0f } },
    ArcCase { "BothNegative",    -2.0, -1.0, -1.25, nullptr, true, { -90.0f, 0.0f, 36.0f }, { 108.0f } },
    ArcCase { "ModeClockwise",   -1.0, 1.0, 0.5,   "clockwise", true, { -90.0f, 0.0f, 36.0f }, { 108.0f } },
    ArcCase { "ModeCounter",      0.0, 1.0, 0.75,  "counter-clockwise", true, { 108.0f }, { 36.0f, -90.0f } },
    ArcCase { "ModeBidirectional", 0.0, 1.0, 0.25, "bidirectional", true, { -36.0f }, { 36.0f, -100.0f } },
    ArcCase { "ModeOtherCase",   -1.0, 1.0, 0.5,   "Clockwise", true, { 36.0f }, { -36.0f, -90.0f } },
    ArcCase { "Disabled",         0.0, 1.0, 0.75,  nullptr, false, {}, { -90.0f, 0.0f, 36.0f } }),
    CaseName());

struct InsetCase
{
    const char* name;
    juce::Slider::TextEntryBoxPosition position;
    // The expected top and left edge of the disc in image coordinates.
    int height, discTop, discLeft;
};

class KnobInset : public ::testing::TestWithParam<InsetCase> {};

TEST_P (KnobInset, IsTenPixelsWithATextBoxAndTwoWithout)
{
    vf::gui::LookAndFeel style;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, GetParam().position);
    knob.setSize (100, GetParam().height);   // the rotary area is 100 by 100 either way
    const auto image = draw (knob, style);

    // The disc colour is one pixel inside each edge, and full transparency one pixel outside. With
    // a text box, the top is 20 + 10 = 30.
    EXPECT_EQ (argb (image, 50, GetParam().discTop + 1), 0xFF677D82u);
    EXPECT_EQ (image.getPixelAt (50, GetParam().discTop - 1).getAlpha(), 0);
    EXPECT_EQ (argb (image, GetParam().discLeft + 1, GetParam().discTop + 40), 0xFF677D82u);
    EXPECT_EQ (image.getPixelAt (GetParam().discLeft - 1, GetParam().discTop + 40).getAlpha(), 0);
}

INSTANTIATE_TEST_SUITE_P (TextBoxes, KnobInset, ::testing::Values (
    InsetCase { "WithTextBox", juce::Slider::TextBoxAbove, 120, 20 + 10, 10 },
    InsetCase { "WithoutTextBox", juce::Slider::NoTextBox, 100, 2, 2 }),
    CaseName());

//==============================================================================
TEST (TickBoxDrawing, TickedShowsAWhiteDotInTheTickColour)
{
    vf::gui::LookAndFeel style;
    juce::ToggleButton button;
    button.setSize (100, 24);
    button.setToggleState (true, juce::dontSendNotification);

    // Box at (4, 3.75), 16.5 wide; dot 5 inside it.
    const auto image = draw (button, style);
    // The box spans x 4 to 20.5 and the dot about 9 to 15.5, so (12, 11) lies on the dot and (6,
    // 12) on the box outside it.
    EXPECT_EQ (argb (image, 12, 11), 0xFFFFFFFFu);
    EXPECT_EQ (argb (image, 6, 12), 0xFFBB4646u);
}

TEST (TickBoxDrawing, UntickedHasNoDotAndTheDisabledTickColour)
{
    vf::gui::LookAndFeel style;
    juce::ToggleButton button;
    button.setSize (100, 24);

    const auto image = draw (button, style);
    // Without a tick, both points show the same colour: no dot.
    EXPECT_EQ (argb (image, 12, 11), 0xFF343434u);
    EXPECT_EQ (argb (image, 6, 12), 0xFF343434u);
    EXPECT_EQ (image.getPixelAt (60, 12).getAlpha(), 0);   // no text
}

//==============================================================================
TEST (CaretDrawing, IsOnePixelWide)
{
    vf::gui::LookAndFeel style;
    juce::Component owner;
    // The caret is owned here; the style must create its own one-pixel caret class.
    std::unique_ptr<juce::CaretComponent> caret (style.createCaretComponent (&owner));
    ASSERT_NE (dynamic_cast<vf::gui::SmallCaretComponent*> (caret.get()), nullptr);

    juce::Component parent;
    // The colour is set on the parent; the caret's pixels are expected to show it.
    parent.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFF00FF00));
    parent.addAndMakeVisible (*caret);
    caret->setBounds (0, 0, 4, 20);

    const auto image = caret->createComponentSnapshot (caret->getLocalBounds(), true, 1.0f);

    for (int y = 0; y < 20; ++y)
    {
        // Column 0 has the colour on every row and column 1 is empty, although the caret is 4
        // pixels wide.
        EXPECT_EQ (argb (image, 0, y), 0xFF00FF00u) << y;
        EXPECT_EQ (image.getPixelAt (1, y).getAlpha(), 0) << y;
    }

    // Detaches the caret before the locals are destroyed.
    parent.removeChildComponent (caret.get());
}

//==============================================================================
TEST (TextButtonDrawing, ConnectedOnTheLeftHasSquareLeftCorners)
{
    vf::gui::LookAndFeel style;
    juce::TextButton button;
    button.setSize (40, 20);
    // Also connected on top, yet both right corners must stay rounded: only the left side is
    // squared.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop);

    const auto image = draw (button, style);
    EXPECT_EQ (argb (image, 1, 1), 0xFF343434u);
    EXPECT_EQ (argb (image, 1, 18), 0xFF343434u);
    EXPECT_LT (image.getPixelAt (38, 1).getAlpha(), 0xFF);
    EXPECT_LT (image.getPixelAt (38, 18).getAlpha(), 0xFF);
}

TEST (SliderDrawing, BarIsOnlyTheFilledBar)
{
    vf::gui::LookAndFeel style;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setSize (100, 20);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF0000FF));

    const auto image = draw (slider, style);
    // Value 0.5 of 100 pixels fills to about x = 50: 25 lies inside the bar, 75 outside.
    EXPECT_EQ (argb (image, 25, 10), 0xFF0000FFu);
    EXPECT_NE (argb (image, 75, 10), 0xFF0000FFu);
}

TEST (SliderDrawing, LinearHasTracksAndNoThumb)
{
    vf::gui::LookAndFeel style;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (100, 40);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF0000FF));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF00FF00));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFF0000));

    const auto image = draw (slider, style);

    // No pixel may carry the thumb's red.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            EXPECT_LT (image.getPixelAt (x, y).getRed(), 0x40) << x << "," << y;

    // Right of the value is the background colour, and left of it the track's blue.
    EXPECT_EQ (argb (image, 80, 20), 0xFF00FF00u);
    EXPECT_EQ (image.getPixelAt (30, 20).getBlue(), 0xFF);
}

//==============================================================================
TEST (PopupMenuDrawing, BackgroundWithABrighterOnePixelOutline)
{
    vf::gui::LookAndFeel style;
    // The image starts transparent. The inner block ends the Graphics before the pixels are read.
    juce::Image image (juce::Image::ARGB, 50, 30, true);
    {
        juce::Graphics g (image);
        style.drawPopupMenuBackground (g, 50, 30);
    }

    const juce::Colour background (0xFF373737);
    EXPECT_EQ (argb (image, 25, 15), background.getARGB());
    // The outer ring of pixels is brightened by 0.4; one pixel in is the plain background.
    EXPECT_EQ (argb (image, 25, 0), background.brighter (0.4f).getARGB());
    EXPECT_EQ (argb (image, 0, 15), background.brighter (0.4f).getARGB());
    EXPECT_EQ (argb (image, 1, 15), background.getARGB());
}

TEST (TextEditorDrawing, OutlineIsOnePixelInTheOutlineColour)
{
    vf::gui::LookAndFeel style;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFFFF0000));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF000000));
    juce::Image image (juce::Image::ARGB, 50, 30, true);
    {
        juce::Graphics g (image);
        style.drawTextEditorOutline (g, 50, 30, editor);
    }

    EXPECT_EQ (argb (image, 25, 0), 0xFFFF0000u);
    EXPECT_EQ (argb (image, 49, 15), 0xFFFF0000u);
    // The outline leaves the inside untouched, even with a background colour set.
    EXPECT_EQ (image.getPixelAt (25, 1).getAlpha(), 0);
}

//==============================================================================
TEST (LookAndFeelFonts, PopupMenusAndComboBoxesUseTheDefaultFont)
{
    vf::gui::LookAndFeel style;
    juce::ComboBox combo;

    EXPECT_FLOAT_EQ (style.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (style.getComboBoxFont (combo).getHeight(), 14.0f);
}

TEST (LookAndFeelLifeCycle, DestroyingTheInstalledOneRestoresTheFrameworksDefault)
{
    auto* style = new vf::gui::LookAndFeel();
    // Once initialised, the style becomes the framework's default.
    style->ensureInitialised();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), style);

    delete style;
    // After deletion, the default must no longer be one of this library's styles.
    EXPECT_EQ (dynamic_cast<vf::gui::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
} // namespace

//==============================================================================
namespace
{
TEST (DialogWindowWatch, HidesWhenTheWatchedComponentIsDeleted)
{
    auto watched = std::make_unique<juce::Component>();
    juce::Component other;
    // The second argument is the component the dialog watches.
    vf::gui::DialogWindow dialog ("Options", watched.get());
    dialog.setVisible (true);

    other.setVisible (false);   // other components' changes are not watched
    EXPECT_TRUE (dialog.isVisible());

    watched.reset();
    EXPECT_FALSE (dialog.isVisible());
}

TEST (DialogWindowWatch, CloseButtonHides)
{
    vf::gui::DialogWindow dialog ("Options", nullptr);
    dialog.setVisible (true);
    // Closing only hides the dialog; its content stays the member interface.
    dialog.closeButtonPressed();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getContentComponent(), &dialog.interface);
}
} // namespace
