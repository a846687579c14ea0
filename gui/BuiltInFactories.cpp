/*
 * Turns template elements into JUCE components. Helpers turn attribute words into justification,
 * text-box and placement flags, apply colours, and connect components to the interface's event
 * sink and parameter attachments. Each factory's create builds one component from FactoryParams,
 * gives it a starting size and returns ownership as a raw pointer. BoxFactory and NavFactory also
 * act after layout: boxes add spacing to their children's margins and choose the container model,
 * and a nav is given its layout node before its default page is shown.
 */
#include "gui/BuiltInFactories.h"

#include "gui/BlockToggle.h"
#include "gui/Box.h"
#include "gui/ColourIdNames.h"
#include "gui/ImageHeader.h"
#include "gui/Interface.h"
#include "gui/InterfaceEventSink.h"
#include "gui/Nav.h"
#include "gui/RegularFile.h"
#include "gui/TextNumbers.h"
#include "gui/layout/LayoutEngine.h"

#include "BinaryData.h"

#include <cmath>
#include <optional>

namespace vf::gui
{
namespace
{
juce::StringArray splitAtSpaces (juce::StringRef text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    return words;
}

int justificationFromWords (juce::StringRef text, int flags)
{
    for (const auto& word : splitAtSpaces (text))
    {
        // Words are or-ed onto the starting flags and unknown words are ignored. "top left" gives
        // top | left, and "left right" sets both.
        if (word == "left")             flags |= juce::Justification::left;
        else if (word == "right")       flags |= juce::Justification::right;
        else if (word == "center")      flags |= juce::Justification::horizontallyCentred;
        else if (word == "top")         flags |= juce::Justification::top;
        else if (word == "bottom")      flags |= juce::Justification::bottom;
        else if (word == "middle")      flags |= juce::Justification::verticallyCentred;
        else if (word == "justified")   flags |= juce::Justification::horizontallyJustified;
    }

    return flags;
}

juce::Slider::TextEntryBoxPosition textBoxPositionFromWord (juce::StringRef text)
{
    const juce::String word (text);

    if (word == "none")     return juce::Slider::NoTextBox;
    if (word == "left")     return juce::Slider::TextBoxLeft;
    if (word == "right")    return juce::Slider::TextBoxRight;
    if (word == "above")    return juce::Slider::TextBoxAbove;

    // Any other word, including an absent attribute, puts the text box below.
    return juce::Slider::TextBoxBelow;
}

int placementFromWords (juce::StringRef text)
{
    int flags = 0;

    for (const auto& word : splitAtSpaces (text))
    {
        // Example: the default "centered fill" gives centred | fillDestination; unknown words add
        // nothing.
        if (word == "centered")         flags |= juce::RectanglePlacement::centred;
        else if (word == "fill")        flags |= juce::RectanglePlacement::fillDestination;
        else if (word == "fit")         flags |= juce::RectanglePlacement::stretchToFit;
        else if (word == "reduce")      flags |= juce::RectanglePlacement::onlyReduceInSize;
        else if (word == "increase")    flags |= juce::RectanglePlacement::onlyIncreaseInSize;
        else if (word == "no-resize")   flags |= juce::RectanglePlacement::doNotResize;
        else if (word == "x-left")      flags |= juce::RectanglePlacement::xLeft;
        else if (word == "x-right")     flags |= juce::RectanglePlacement::xRight;
        else if (word == "x-mid")       flags |= juce::RectanglePlacement::xMid;
        else if (word == "y-top")       flags |= juce::RectanglePlacement::yTop;
        else if (word == "y-bottom")    flags |= juce::RectanglePlacement::yBottom;
        else if (word == "y-mid")       flags |= juce::RectanglePlacement::yMid;
    }

    return flags;
}

/** Sets the colour of a non-empty colour attribute on the component. */
void applyColour (Interface& owner, const FactoryParams& params, juce::StringRef attribute,
                  juce::Component& component, int colourId)
{
    const juce::String value (params.getString (attribute, ""));

    // An empty or absent attribute leaves the component's colour unset, so it keeps looking the
    // colour up through its parents.
    if (value.isNotEmpty())
        component.setColour (colourId, owner.getColour (value));
}

bool wantsEvents (Interface& owner, const FactoryParams& params)
{
    // Events need both the element's events flag and an event sink on the interface.
    return params.events && owner.eventSink != nullptr;
}

void addButtonListener (Interface& owner, const FactoryParams& params, juce::Button& button)
{
    // Adding a listener that is already there leaves the list as it is.
    if (wantsEvents (owner, params))
        button.addListener (static_cast<juce::Button::Listener*> (owner.eventSink));
}

void addSliderListener (Interface& owner, const FactoryParams& params, juce::Slider& slider)
{
    if (wantsEvents (owner, params))
        slider.addListener (static_cast<juce::Slider::Listener*> (owner.eventSink));
}

juce::String parameterOf (const FactoryParams& params)
{
    return juce::String (params.getString ("param", ""));
}

/** The text-measuring rule of labels and text editors: the text's width rounded up plus 10, by
    the font's height truncated. */
void sizeToText (juce::Component& component, const juce::Font& font, const juce::String& text)
{
    component.setSize ((int) std::ceil (font.getStringWidthFloat (text)) + 10, (int) font.getHeight());
}

/** The image of a regular file, kept in the framework's image cache under the file's hash as
    juce::ImageCache::getFromFile keeps it, but read through RegularFile. Nothing when there is
    no image to show, as if the file were missing: a file that is no longer a regular one when
    it is opened or cannot be read, one larger than the size limit (not read at all), one whose
    header declares no pixels or more than the pixel limit (not decoded: the decoder would ask
    for all of them at once), and one that does not decode. The decoders see only the bytes
    read, so none of them can walk a huge file. */
std::optional<juce::Image> cachedImageOfFile (const juce::File& file)
{
    // The key is the file's 64-bit hash, so a later request for the same path reuses the decoded
    // image without reading the file.
    const auto hashCode = file.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hashCode);

    if (image.isNull())
    {
        juce::MemoryBlock bytes;

        // Anything but a complete read within maxImageFileBytes counts as no image.
        if (RegularFile::readAll (file, Interface::maxImageFileBytes, bytes) != RegularFile::Reading::read)
            return std::nullopt;

        const auto declared = ImageHeader::declaredSize (bytes.getData(), bytes.getSize());

        // A header declaring zero pixels or more than maxImagePixels is refused before any decoder
        // allocates memory for it.
        if (! declared.has_value() || declared->pixels() == 0 || declared->pixels() > (juce::uint64) Interface::maxImagePixels)
            return std::nullopt;

        image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

        if (! image.isValid())
            return std::nullopt;

        // Only a successfully decoded image enters the cache.
        juce::ImageCache::addImageToCache (image, hashCode);
    }

    return image;
}

/** The slider text box's editability, for sliders and knobs with a text box. */
void applyTextEditable (const FactoryParams& params, juce::Slider& slider,
                        juce::Slider::TextEntryBoxPosition position, int boxHeight)
{
    if (position == juce::Slider::NoTextBox)
        return;

    const auto editable = params.getBool ("text-editable", true);
    // An editable box is not read-only. The width is 64 and the height is the caller's: 16 for
    // knobs, 24 for sliders.
    slider.setTextBoxIsEditable (editable);
    slider.setTextBoxStyle (position, ! editable, 64, boxHeight);
}
} // namespace

//==============================================================================
BoxFactory::BoxFactory (int boxType) : type (boxType) {}

juce::Component* BoxFactory::create (const FactoryParams& params)
{
    auto box = std::make_unique<Box>();
    box->setCorner ((float) params.getDouble ("corner", 0.0));
    box->setBorder ((float) params.getDouble ("border", 1.0));
    applyColour (*owner, params, "bgcolor", *box, Box::backgroundColourId);
    applyColour (*owner, params, "bordercolor", *box, Box::borderColourId);
    return box.release();
}

void BoxFactory::finishLayout (const FactoryParams& params, LayoutComp::Ptr node, LayoutComp::Ptr)
{
    // Only types 1 and 2, which getLayoutModel makes columns and rows, take spacing.
    if (type != 1 && type != 2)
        return;

    // Narrowed to 16 bits to match the margin type.
    const auto spacing = (std::int16_t) params.getInt ("spacing", 0);

    if (spacing == 0 || node == nullptr)
        return;

    // vbox: bottom margin; hbox: right margin. Margins are left, top, right, bottom.
    const auto side = type == 1 ? 3 : 2;

    // The last child gains nothing, so spacing falls only between children; with no children the
    // bound is -1 and the loop is skipped. Example: three children with spacing 4 give the first
    // two 4 more on the bottom (column) or right (row).
    for (int i = 0; i < node->children.size() - 1; ++i)
    {
        auto& margin = node->children.getReference (i)->margins[side];
        margin = (std::int16_t) (margin + spacing);
    }
}

int BoxFactory::getLayoutModel (const FactoryParams&, LayoutComp::Ptr)
{
    // Type 1 is a column, type 2 a row, and any other type uses the general layout model.
    if (type == 1)
        return (int) layout::contain::column;

    if (type == 2)
        return (int) layout::contain::row;

    return (int) layout::contain::layout;
}

const char* BoxFactory::defaultContain()
{
    return "start";
}

//==============================================================================
juce::Component* ButtonFactory::create (const FactoryParams& params)
{
    // Evaluated for its warnings only: a text button draws in the look and feel's button font.
    createFont (params);

    // Starts at 100 × 24 until layout resizes it.
    auto button = std::make_unique<juce::TextButton> (juce::String (params.getText()));
    button->setSize (100, 24);
    addButtonListener (*owner, params, *button);

    // A non-empty param attribute links the button to that parameter; without one it stays
    // unattached.
    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addButtonAttachment (param, button.get());

    return button.release();
}

//==============================================================================
juce::Component* ComboFactory::create (const FactoryParams& params)
{
    auto combo = std::make_unique<juce::ComboBox>();
    combo->setJustificationType (juce::Justification (justificationFromWords (params.getString ("justify", "left"), 0)));
    combo->setEditableText (params.getBool ("editable", false));

    // One walk over the children, text nodes included, with the number of items added kept
    // here: counting them, or finding a child by index, walks a list each time, and a template
    // can hold hundreds of thousands of items. The items go into the menu directly, as
    // juce::ComboBox::addItem does after assertions that look through every item added so far.
    auto& items = *combo->getRootMenu();
    int numItems = 0;

    for (const auto* child : params.element->getChildIterator())
    {
        if (child->hasTagName ("item"))
        {
            // Ids default to one more than the items added so far. Example: "A", then "B" with
            // value="7", then "C" get ids 1, 7 and 3. An item with empty text or id 0 is skipped
            // and not counted.
            auto id = numItems + 1;

            if (child->hasAttribute ("value"))
                id = text::leadingInteger (child->getStringAttribute ("value"));

            const auto itemText = child->getAllSubText();

            if (itemText.isNotEmpty() && id != 0)
            {
                items.addItem (id, itemText, true, false);
                ++numItems;
            }
        }
        else
        {
            owner->reportWarning ("Invalid tag name in combobox children, was expecting \"item\"!");
        }
    }

    // Selected without notification, so building the interface fires no change callbacks.
    if (params.hasAttribute ("default"))
        combo->setSelectedId (params.getInt ("default", 0), juce::dontSendNotification);

    if (wantsEvents (*owner, params))
        combo->addListener (static_cast<juce::ComboBox::Listener*> (owner->eventSink));

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addComboAttachment (param, combo.get());

    return combo.release();
}

bool ComboFactory::acceptsChild (const FactoryParams&, LayoutComp::Ptr)
{
    // A combobox's children are the items read in create, not laid-out components.
    return false;
}

//==============================================================================
juce::Component* ImageFactory::create (const FactoryParams& params)
{
    auto image = std::make_unique<juce::ImageComponent>();
    const juce::String source (params.getString ("src", ""));

    if (source.isNotEmpty())
    {
        // src is resolved relative to the folder of the template file.
        const auto file = juce::File (juce::String (params.templatePath)).getParentDirectory().getChildFile (source);

        // Anything but a regular file (a FIFO, a device, a folder) counts as no file, and so
        // does a file without an image to show (see cachedImageOfFile).
        std::optional<juce::Image> ofFile;

        if (RegularFile::exists (file))
            ofFile = cachedImageOfFile (file);

        if (ofFile.has_value())
        {
            image->setImage (*ofFile);
            image->setSize (ofFile->getWidth(), ofFile->getHeight());
        }
        else
        {
            int size = 0;
            // Otherwise a compiled-in resource is tried, named with dots turned into underscores:
            // "knob.png" is looked up as "knob_png".
            const auto resourceName = source.replace (".", "_");

            if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size); data != nullptr)
            {
                const auto picture = juce::ImageCache::getFromMemory (data, size);
                image->setImage (picture);
                image->setSize (picture.getWidth(), picture.getHeight());
            }
            else
            {
                owner->reportWarning ("Unknown image source: " + source);
            }
        }
    }

    image->setImagePlacement (juce::RectanglePlacement (placementFromWords (params.getString ("placement", "centered fill"))));
    return image.release();
}

//==============================================================================
juce::Component* KnobFactory::create (const FactoryParams& params)
{
    const auto position = textBoxPositionFromWord (params.getString ("text-pos", ""));
    // A rotary knob turned by vertical dragging, with the text box where text-pos puts it.
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, position);

    applyTextEditable (params, *knob, position, 16);
    applyColour (*owner, params, "fill-color", *knob, juce::Slider::rotarySliderFillColourId);
    applyColour (*owner, params, "outline-color", *knob, juce::Slider::rotarySliderOutlineColourId);
    knob->setSize (64, 80);
    addSliderListener (*owner, params, *knob);

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addSliderAttachment (param, knob.get());

    return knob.release();
}

//==============================================================================
juce::Component* LabelFactory::create (const FactoryParams& params)
{
    auto label = std::make_unique<juce::Label>();
    const juce::Justification justification (justificationFromWords (params.getString ("justify", ""),
                                                                     juce::Justification::left));

    if (params.getBool ("editable", false))
    {
        // Editing starts on a single click, not a double click, and losing focus keeps the edit.
        label->setEditable (true, false, false);

        auto* target = label.get();
        // Applies the label's justification to its editor whenever one is shown. The callback
        // belongs to the label, so target is alive whenever it runs.
        label->onEditorShow = [target, justification]
        {
            if (auto* editor = target->getCurrentTextEditor())
                editor->setJustification (justification);
        };
    }

    applyColour (*owner, params, "color", *label, juce::Label::textColourId);

    const juce::String text (params.getText());
    const auto font = createFont (params);
    label->setFont (font);
    // Sized from the same font and text that are set next.
    sizeToText (*label, font, text);
    label->setJustificationType (justification);
    label->setText (text, juce::dontSendNotification);

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addLabelAttachment (param, label.get());

    return label.release();
}

//==============================================================================
juce::Component* NavFactory::create (const FactoryParams& params)
{
    auto nav = std::make_unique<Nav> (owner);
    // Only stored here; finishLayout shows this page once the nav has its layout node.
    nav->defaultPage = params.getInt ("default", 0);
    return nav.release();
}

void NavFactory::finishLayout (const FactoryParams&, LayoutComp::Ptr node, LayoutComp::Ptr)
{
    if (node == nullptr)
        return;

    // Anything other than a Nav in this node is left alone.
    if (auto* nav = dynamic_cast<Nav*> (node->component))
    {
        nav->node = node;
        nav->setPage (nav->defaultPage);
    }
}

//==============================================================================
juce::Component* RadioFactory::create (const FactoryParams& params)
{
    auto button = std::make_unique<juce::ToggleButton> (juce::String (params.getText()));

    // A group of 0 or less leaves the button outside any radio group.
    if (const auto group = params.getInt ("group", 0); group > 0)
        button->setRadioGroupId (group, juce::dontSendNotification);

    // Passed with the button to the group attachment when a param is given.
    const auto value = (float) params.getDouble ("value", 0.0);
    button->setSize (100, 24);
    addButtonListener (*owner, params, *button);

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addButtonGroupAttachment (param, button.get(), value);

    return button.release();
}

//==============================================================================
juce::Component* SliderFactory::create (const FactoryParams& params)
{
    const juce::String styleWord (params.getString ("style", ""));
    // No style or "bar" gives a bar slider, and any other word a plain linear one. A direction of
    // "vertical" picks the vertical variant of either.
    const auto bar = styleWord.isEmpty() || styleWord == "bar";
    const auto vertical = params.getString ("direction", "") == juce::StringRef ("vertical");

    const auto style = bar ? (vertical ? juce::Slider::LinearBarVertical : juce::Slider::LinearBar)
                           : (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    const auto position = textBoxPositionFromWord (params.getString ("text-pos", ""));

    auto slider = std::make_unique<juce::Slider> (style, position);

    if (const auto range = splitAtSpaces (params.getString ("range", "")); ! range.isEmpty())
    {
        const auto token = [&range] (int index, double fallback)
        {
            return index < range.size() ? range[index].getDoubleValue() : fallback;
        };

        // Missing tokens fall back to 0, 1 and 0: "0 10" gives (0, 10, 0) and "5" gives (5, 1, 0).
        slider->setRange (token (0, 0.0), token (1, 1.0), token (2, 0.0));
    }

    applyTextEditable (params, *slider, position, 24);
    slider->setSize (100, 32);
    addSliderListener (*owner, params, *slider);

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addSliderAttachment (param, slider.get());

    return slider.release();
}

//==============================================================================
juce::Component* TextEditorFactory::create (const FactoryParams& params)
{
    auto editor = std::make_unique<juce::TextEditor>();
    // Without a justify attribute the text sits top left.
    const juce::Justification justification (justificationFromWords (params.getString ("justify", "top left"), 0));

    editor->setReadOnly (params.getBool ("readonly", false));
    const auto wordWrap = params.getBool ("wordwrap", true);
    // The word-wrap flag only takes effect when the editor is multi-line.
    editor->setMultiLine (params.getBool ("multiline", false), wordWrap);
    applyColour (*owner, params, "color", *editor, juce::TextEditor::textColourId);

    const juce::String text (params.getText());
    const auto font = createFont (params);
    editor->setFont (font);
    sizeToText (*editor, font, text);
    editor->setJustification (justification);
    // false sends no change notification for the initial text.
    editor->setText (text, false);
    return editor.release();
}

//==============================================================================
juce::Component* ToggleFactory::create (const FactoryParams& params)
{
    auto button = std::make_unique<juce::ToggleButton> (juce::String (params.getText()));
    button->setSize (100, 24);
    addButtonListener (*owner, params, *button);

    if (const auto param = parameterOf (params); param.isNotEmpty())
        owner->attachments.addButtonAttachment (param, button.get());

    return button.release();
}

//==============================================================================
BlockToggleFactory::BlockToggleFactory()
{
    // Registering the name lets a colour theme address the toggle's colour as
    // "BlockToggle::toggleColor".
    registerColourName ("BlockToggle::toggleColor", BlockToggle::toggleColor);
}

juce::Component* BlockToggleFactory::create (const FactoryParams& params)
{
    auto toggle = std::make_unique<BlockToggle>();
    toggle->setIcon (params.getString ("icon", ""));
    toggle->setFont (createFont (params));
    toggle->setText (params.getText());

    const auto group = params.getInt ("group", 0);

    if (group > 0)
        toggle->setRadioGroupId (group, juce::dontSendNotification);

    const auto value = (float) params.getDouble ("value", 0.0);
    addButtonListener (*owner, params, *toggle);
    applyColour (*owner, params, "color", *toggle, BlockToggle::toggleColor);

    if (const auto param = parameterOf (params); param.isNotEmpty())
    {
        // A toggle in a radio group is attached as one member of the group, with its value;
        // otherwise it is attached as a plain on/off button.
        if (group > 0)
            owner->attachments.addButtonGroupAttachment (param, toggle.get(), value);
        else
            owner->attachments.addButtonAttachment (param, toggle.get());
    }

    return toggle.release();
}
} // namespace vf::gui
