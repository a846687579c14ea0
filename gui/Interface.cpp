/*
 * Builds and runs a component tree from an XML template. load parses a "gui" element, takes in its
 * colour and template sections, then hands every other child to createComponent, which picks a
 * registered factory or template by tag name and recurses into the children. Each built component
 * becomes a direct child of the interface, while its layout node goes under its parent node;
 * performLayout then fills the layout context from root and reads the results back. The build
 * shares state through components, idMap, templates, namedColours and root, and clear tears that
 * state down in a fixed order around the event sink. Attaching to an editor or dialog makes the
 * interface follow that window's size, and a one-second timer reloads a watched template file
 * whenever its modification time changes.
 */
#include "gui/Interface.h"

#include "gui/BoundedXmlReader.h"
#include "gui/Box.h"
#include "gui/BuiltInFactories.h"
#include "gui/ColourIdNames.h"
#include "gui/InterfaceEventSink.h"
#include "gui/LookAndFeel.h"
#include "gui/RegularFile.h"
#include "gui/TextNumbers.h"
#include "gui/TypefaceList.h"
#include "gui/VariableResolvers.h"

#include <cstring>
#include <limits>
#include <stdexcept>

// The plug-in's identity reaches the built-in variables through the framework's plug-in
// definitions; a build outside a plug-in target leaves them empty.
#ifndef JucePlugin_Name
 #define JucePlugin_Name ""
#endif
#ifndef JucePlugin_Manufacturer
 #define JucePlugin_Manufacturer ""
#endif
#ifndef JucePlugin_ManufacturerWebsite
 #define JucePlugin_ManufacturerWebsite ""
#endif
#ifndef JucePlugin_ManufacturerEmail
 #define JucePlugin_ManufacturerEmail ""
#endif
#ifndef JucePlugin_VersionString
 #define JucePlugin_VersionString ""
#endif

namespace vf::gui
{
namespace
{
// Name of the child that holds the window size in the processor's state tree; load reads it and
// componentMovedOrResized writes it, so both must use these same identifiers.
const juce::Identifier windowSizeType ("windowSize");
const juce::Identifier widthProperty ("width");
const juce::Identifier heightProperty ("height");

/** Template errors carry UTF-8 text; the library's own are made from juce::String. */
[[noreturn]] void throwTemplateError (const juce::String& text)
{
    // The message goes in as UTF-8 bytes, and textOfError decodes them back, so non-ASCII template
    // text survives the round trip through what().
    throw std::runtime_error (text.toStdString());
}

// Counterpart of throwTemplateError: it decodes what() as UTF-8 through the bounded reader's text
// decoder.
juce::String textOfError (const std::runtime_error& error)
{
    const auto* what = error.what();
    return BoundedXmlReader::decodeText (what, std::strlen (what));
}

// Used both at load and by the timer, so the two readings compare like for like; a file that
// vanishes reads 0 and so also counts as changed.
juce::int64 lastWriteTime (const juce::File& file)
{
    // The framework answers 0 for a file whose attributes cannot be read.
    return file.getLastModificationTime().toMilliseconds();
}

/** Counts the nesting of createComponent calls for as long as one call runs. */
class BuildDepthScope
{
public:
    // Throws before incrementing when the limit is already reached, so a scope whose constructor
    // failed never decrements; with limit 128, the call that finds depth at 128 throws.
    BuildDepthScope (int& depthToCount, int limit)
        : depth (depthToCount)
    {
        if (depth >= limit)
            throwTemplateError ("Template is nested more than " + juce::String (limit) + " levels deep");

        ++depth;
    }

    // Runs on a normal return and during unwinding after a throw, so the counter goes back to its
    // old value whichever way createComponent leaves.
    ~BuildDepthScope() { --depth; }

private:
    // Refers to the interface's own counter, shared by every nested scope.
    int& depth;

    JUCE_DECLARE_NON_COPYABLE (BuildDepthScope)
};
} // namespace

//==============================================================================
Interface::Interface()
    : attachments (*this)
{
    // A box without colours of its own looks them up through its parents and finds these.
    setColour (Box::backgroundColourId, juce::Colour (0x00000000));
    setColour (Box::borderColourId, juce::Colour (0x00000000));

    // The context is initialised once and reused by every performLayout, and destroy in the
    // destructor releases it.
    layout::init (layoutContext);
    layout::reserve (layoutContext, 1024);

    // Defaults go in before any template loads, so the owner can override a variable, or replace a
    // factory by registering under the same name.
    setDefaultVariables();
    registerDefaultFactories();
}

Interface::~Interface()
{
    // The interface listens to the editor or dialog it attached to, which need not be its
    // direct parent; a listener left behind would be called after the interface is gone.
    if (auto* parent = getParentComponent())
        parent->removeComponentListener (this);

    // The SafePointers read null once the editor or dialog has been deleted, so only living
    // components are touched here.
    for (auto* attached : { attachedEditor.getComponent(), attachedDialog.getComponent() })
        if (attached != nullptr)
            attached->removeComponentListener (this);

    // Deletes the built components and notifies the sink while the layout context still exists.
    clear();
    layout::destroy (layoutContext);
    root = nullptr;
    defaultTypeface = nullptr;
}

//==============================================================================
void Interface::setLookAndFeel (LookAndFeel* newLookAndFeel)
{
    // The initialised flag makes the setup happen once per object: installing it again keeps the
    // fonts and default status from the first time, and a later default typeface or size does not
    // reach it.
    if (newLookAndFeel != nullptr && ! newLookAndFeel->initialised)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (newLookAndFeel);
        newLookAndFeel->initialised = true;

        auto font = defaultTypeface != nullptr ? juce::Font (defaultTypeface) : juce::Font();
        // Plain style at the default size, with the horizontal scale left at 1 and no extra
        // kerning.
        font.setSizeAndStyle (defaultFontSize, juce::Font::plain, 1.0f, 0.0f);
        newLookAndFeel->defaultFont = font;
        newLookAndFeel->toggleFont = font;
    }

    juce::Component::setLookAndFeel (newLookAndFeel);
}

void Interface::useDefaultLookAndFeel()
{
    setLookAndFeel (LookAndFeel::getDefault());
}

//==============================================================================
void Interface::setVariable (juce::StringRef name, const juce::String& value)
{
    // Setting a name again replaces its value and ends any view that getVariable returned for it
    // earlier.
    variables.set (juce::String (name), value);
}

void Interface::removeVariable (juce::StringRef name)
{
    variables.remove (juce::String (name));
}

juce::StringRef Interface::getVariable (juce::StringRef name)
{
    // The map keeps each value in an entry of its own, so the view stays valid while the map
    // grows; only setting or removing this name ends it.
    return variables.getReference (juce::String (name));
}

void Interface::setDefaultVariables()
{
    // The plug-in macros expand to string literals (empty outside a plug-in build), so a template
    // can always resolve these five names.
    setVariable ("name", JucePlugin_Name);
    setVariable ("manufacturer", JucePlugin_Manufacturer);
    setVariable ("website", JucePlugin_ManufacturerWebsite);
    setVariable ("email", JucePlugin_ManufacturerEmail);
    setVariable ("version", JucePlugin_VersionString);
}

//==============================================================================
void Interface::loadFromFile (const juce::File& file)
{
    templateFile = file;
    // The time is recorded before the first read, so the timer reloads only after a later change.
    templateTime = lastWriteTime (file);
    reloadTemplateFile();
}

void Interface::loadFromMemory (const char* xmlText)
{
    // With the path empty, reloads and timer ticks do nothing, and watchTemplateFile at the end of
    // load stops the timer.
    templateFile = juce::File();
    templateTime = juce::Time::currentTimeMillis();

    std::unique_ptr<juce::XmlElement> element;

    // A null text leaves element empty, and load then reports the document as invalid.
    if (xmlText != nullptr)
    {
        juce::String error;
        element = BoundedXmlReader::parse (BoundedXmlReader::decodeText (xmlText, std::strlen (xmlText)), error);
    }

    load (element);
}

void Interface::reloadTemplateFile()
{
    // Only a file given through loadFromFile is reread; loadFromMemory empties the path.
    if (templateFile.getFullPathName().isEmpty())
        return;

    // Clearing before parsing means that a parse error leaves an empty interface showing only that
    // error.
    clear();

    juce::String error;
    const auto element = BoundedXmlReader::parseFile (templateFile, maxTemplateFileBytes, error);

    if (element == nullptr)
        reportError ("XML parse error: " + error);
    else
        load (element);
}

void Interface::load (const std::unique_ptr<juce::XmlElement>& element)
{
    // load itself neither removes anything nor notifies the event sink when it rejects the
    // document.
    if (element == nullptr || element->getTagName() != "gui")
    {
        reportError ("Xml is invalid!");
        return;
    }

    const auto& gui = *element;

    try
    {
        // The root node is made with the interface itself, which findComponentById relies on when
        // it compares against root->component.
        root = new LayoutComp (this);
        root->isRoot = true;
        root->width = (std::int16_t) text::leadingInteger (gui.getStringAttribute ("width"));
        root->height = (std::int16_t) text::leadingInteger (gui.getStringAttribute ("height"));
        root->contain = 0;

        const auto liveReload = gui.getBoolAttribute ("livereload");
        resizable = gui.getBoolAttribute ("resizable");

        // A saved window size replaces the template's size only when the interface is already
        // attached to an editor (attachMode 1) at load time and the template is resizable, so a
        // user's resize carries over.
        if (attachMode == 1 && resizable && valueTreeState != nullptr)
        {
            const auto size = valueTreeState->state.getChildWithName (windowSizeType);

            if (size.isValid())
            {
                root->width = (std::int16_t) text::toInt (size.getProperty (widthProperty));
                root->height = (std::int16_t) text::toInt (size.getProperty (heightProperty));
            }
        }

        // Sections first, wherever they stand, so every template is known before building.
        juce::Array<const juce::XmlElement*> elementsToBuild;

        for (auto* child : gui.getChildIterator())
        {
            if (child->getTagName() == "colors")
                parseColours (*child);
            else if (child->getTagName() == "template")
                addTemplate (*child);
            else
                elementsToBuild.add (child);
        }

        // Theme colours are read after the template's colour sections, so a theme entry with the
        // same id or colour-ID name overrides the template's.
        loadThemeColours();

        // Top-level elements get no resolver, so their attributes resolve against the interface
        // variables alone.
        for (auto* child : elementsToBuild)
            createComponent (root, *child, {});

        performLayout();
        // Watching starts only after a full build; a template without livereload stops any earlier
        // watch.
        watchTemplateFile (liveReload);
    }
    catch (const std::runtime_error& error)
    {
        // clear also empties messages, which is why the error is reported after it; with root now
        // null, performLayout does nothing.
        clear();
        reportError (textOfError (error));
        performLayout();

        // A file that failed to build is watched, so that the corrected file is picked up.
        watchTemplateFile (true);
    }

    // The direct parent is resized to the interface after every load that passed the document
    // check, a failed build included.
    if (auto* parent = getParentComponent())
        parent->setSize (getWidth(), getHeight());

    if (eventSink != nullptr)
        eventSink->interfaceLoaded();
}

void Interface::watchTemplateFile (bool shouldWatch)
{
    // startTimer on a running timer restarts its period, so repeated loads keep a single
    // one-second watch.
    if (shouldWatch && templateFile.getFullPathName().isNotEmpty())
        startTimer (1000);
    else
        stopTimer();
}

void Interface::timerCallback()
{
    if (templateFile.getFullPathName().isEmpty())
        return;

    const auto time = lastWriteTime (templateFile);

    // This tests for a difference, not for a newer time, so restoring an older file also triggers
    // a reload.
    if (time != templateTime)
    {
        // The time is stored before reloading, so a file that fails to parse is tried again only
        // on its next change, not every second.
        templateTime = time;
        reloadTemplateFile();
    }
}

//==============================================================================
void Interface::clear()
{
    messages.clear();
    repaint();

    // The sink hears this while every built component still exists, so it can still reach them.
    if (eventSink != nullptr)
        eventSink->interfaceAboutToClear();

    removeAllChildren();

    // The attachments refer to the components: they go first.
    attachments.clear();

    // The pointers deleted here are exactly the components that createComponent released into this
    // array.
    for (auto* component : components)
        delete component;

    // clearQuick drops the pointers without touching the deleted objects, and the storage is then
    // given back.
    components.clearQuick();
    components.minimiseStorageOverheads();

    // Ids, named colours and templates belong to the old document and go with it; factories and
    // variables survive clear.
    idMap.clear();
    namedColours.clear();
    templates.clear();

    if (eventSink != nullptr)
        eventSink->interfaceCleared();

    // root goes last, after interfaceCleared; while it is null, performLayout and the id-map
    // shortcut do nothing until the next load.
    root = nullptr;
}

//==============================================================================
void Interface::performLayout()
{
    if (root == nullptr)
        return;

    // The four steps run in order every time: the context is emptied, the node tree adds its
    // items, the engine solves when there are items, and the nodes read their results back.
    layout::reset (layoutContext);
    root->buildItems (layoutContext);
    layout::runIfItems (layoutContext);
    root->applyResults (layoutContext);
    // Cleared only after a full pass, so paint lays out again whenever this pass was not reached.
    layoutInvalid = false;
}

layout::Context& Interface::getLayoutContext()
{
    return layoutContext;
}

void Interface::invalidateLayout()
{
    // Layout is deferred to paint, so several resizes between frames cost one layout.
    layoutInvalid = true;
    repaint();
}

bool Interface::isResizable() const
{
    return resizable;
}

void Interface::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

    // The framework paints the children after this method, so they are drawn at the positions this
    // layout gives them.
    if (layoutInvalid)
        performLayout();
}

void Interface::paintOverChildren (juce::Graphics& g)
{
    if (messages.isEmpty())
        return;

    constexpr int lineHeight = 12;
    const auto numLines = messages.size();

    g.setFont (12.0f);
    g.setColour (juce::Colour (0xBF000000));
    // The backdrop spans one line per message, computed in 64 bits and clamped so that a huge
    // message count cannot overflow int.
    g.fillRect (0, 0, getWidth(), (int) juce::jmin ((juce::int64) lineHeight * numLines, (juce::int64) std::numeric_limits<int>::max()));

    // Lines below the bottom edge would not be seen: they are not drawn.
    for (int i = 0; i < numLines && i <= getHeight() / lineHeight; ++i)
    {
        const auto& message = messages.getReference (i);
        g.setColour (message.type == 1 ? juce::Colour (0xFFFF0000) : juce::Colour (0xFFFFFF00));
        g.drawText (message.text, 0, lineHeight * i, getWidth(), lineHeight, juce::Justification::topLeft, true);
    }
}

//==============================================================================
void Interface::attachTo (juce::Component& parent)
{
    // A size is needed because attach sizes the parent from the interface's own size.
    if (getWidth() == 0 && getHeight() == 0)
        setSize (640, 480);

    setVisible (true);
    // Becoming a child fires parentHierarchyChanged, which searches upward for an editor or dialog
    // and attaches to it.
    parent.addChildComponent (*this);
}

void Interface::parentHierarchyChanged()
{
    // A mode that is already set skips its attach, so an interface under one editor resizes it and
    // registers a listener only once.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>(); editor != nullptr && attachMode != 1)
        attach (*editor, 1);

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>(); dialog != nullptr && attachMode != 2)
        attach (*dialog, 2);
}

void Interface::attach (juce::Component& parent, int mode)
{
    attachMode = mode;
    // A side of 0 becomes a fixed default, so an interface of 0 by 300 makes the parent 500 by
    // 300.
    parent.setSize (getWidth() == 0 ? 500 : getWidth(), getHeight() == 0 ? 200 : getHeight());

    // Registered after the resize above, which so does not reach componentMovedOrResized.
    parent.addComponentListener (this);

    if (mode == 1)
    {
        attachedEditor = &parent;

        // For a component that is not an editor, the pointer and listener are still set but
        // resizability is left as it is.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&parent))
            editor->setResizable (resizable, false);
    }
    else if (mode == 2)
    {
        attachedDialog = &parent;

        if (auto* window = dynamic_cast<juce::ResizableWindow*> (&parent))
            window->setResizable (resizable, false);
    }
}

void Interface::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves alone change nothing that the layout uses.
    if (! wasResized)
        return;

    if (attachMode == 1 && resizable && valueTreeState != nullptr)
    {
        // The size child is created on the first resize and updated in place afterwards, so the
        // state tree carries it to the next load.
        auto size = valueTreeState->state.getOrCreateChildWithName (windowSizeType, nullptr);
        size.setProperty (widthProperty, component.getWidth(), nullptr);
        size.setProperty (heightProperty, component.getHeight(), nullptr);
    }

    if (root != nullptr)
    {
        // The root node takes the parent's size, so the layout fills the editor or dialog.
        root->width = (std::int16_t) component.getWidth();
        root->height = (std::int16_t) component.getHeight();
    }

    invalidateLayout();
}

//==============================================================================
void Interface::registerFactory (const juce::String& name, std::function<juce::Component* (const FactoryParams&)> function)
{
    // A plain function is wrapped in a SimpleFactory and registered like any other factory.
    registerFactory (name, Factory::Ptr (new SimpleFactory (std::move (function))));
}

void Interface::registerFactory (const juce::String& name, Factory::Ptr factory)
{
    jassert (factory != nullptr);

    // A null factory asserts in debug builds and is ignored otherwise.
    if (factory == nullptr)
        return;

    factory->owner = this;
    // set replaces any factory of the same name, so registering "button" again replaces the
    // built-in one.
    factories.set (name, factory);
}

void Interface::unregisterFactory (const juce::String& name)
{
    factories.remove (name);
}

void Interface::registerDefaultFactories()
{
    // The three box tags share one factory type and differ only in the argument.
    registerFactory ("box", new BoxFactory (0));
    registerFactory ("vbox", new BoxFactory (1));
    registerFactory ("hbox", new BoxFactory (2));
    registerFactory ("button", new ButtonFactory());
    registerFactory ("combo", new ComboFactory());
    registerFactory ("img", new ImageFactory());
    registerFactory ("knob", new KnobFactory());
    registerFactory ("label", new LabelFactory());
    registerFactory ("nav", new NavFactory());
    registerFactory ("radio", new RadioFactory());
    registerFactory ("slider", new SliderFactory());
    registerFactory ("textedit", new TextEditorFactory());
    registerFactory ("toggle", new ToggleFactory());
    registerFactory ("blocktoggle", new BlockToggleFactory());
}

//==============================================================================
juce::Colour Interface::getColour (juce::StringRef text)
{
    if (text.isEmpty())
        return {};

    // Only the first character decides, so a text starting with "#" is never looked up by name.
    if (*text.text == '#')
        return juce::Colour (text::hexDigits32 (text));

    const juce::String name (text);

    if (namedColours.contains (name))
        return namedColours[name];

    return {};
}

void Interface::loadThemeColours()
{
    // The name is taken from the running module's file with its extension changed, so a module
    // Synth.vst3 looks in Synth.theme beside it.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentApplicationFile).withFileExtension (".theme");

    if (! folder.exists())
        return;

    // Only a regular file: opening a FIFO or a device here could hold the host for good.
    const auto file = folder.getChildFile ("colors.xml");

    if (! RegularFile::exists (file))
        return;

    // Parse errors are dropped: a broken theme leaves the template's colours in place.
    juce::String ignored;

    if (const auto colours = BoundedXmlReader::parseFile (file, maxThemeFileBytes, ignored);
        colours != nullptr && colours->getTagName() == "colors")
        parseColours (*colours);
}

void Interface::parseColours (const juce::XmlElement& colours)
{
    for (auto* child : colours.getChildIterator())
    {
        if (child->getTagName() != "color")
            continue;

        const auto& id = child->getStringAttribute ("id");

        // A colour without an id could never be looked up, so it is skipped.
        if (id.isEmpty())
            continue;

        // Six digits leave alpha 0: such a colour is transparent.
        const juce::Colour colour (text::hexDigits32 (child->getAllSubText()));

        // colourIdFromName answers 0 for a name that is not a colour ID; a set colour ID reaches
        // child components through their parents' colour lookup.
        if (const auto colourId = colourIdFromName (id); colourId != 0)
            setColour (colourId, colour);
        else
            namedColours.set (id, colour);
    }
}

void Interface::setDefaultTypeface (juce::StringRef name)
{
    // Replaces any earlier default, including one set by pointer; only look and feels installed
    // for the first time afterwards pick it up.
    defaultTypeface = TypefaceList::getInstance()->find (name);
}

void Interface::setDefaultTypeface (const juce::Typeface::Ptr& typeface)
{
    defaultTypeface = typeface;
}

juce::Typeface::Ptr Interface::getDefaultTypeface()
{
    return defaultTypeface;
}

void Interface::setDefaultFontSize (float newSize)
{
    // Like the typeface, the size is read only when a look and feel is installed for the first
    // time, so it has to be set before that.
    defaultFontSize = newSize;
}

void Interface::addTemplate (const juce::XmlElement& templateElement)
{
    // A later template with the same id replaces the earlier one.
    templates.set (templateElement.getStringAttribute ("id"), Template::Ptr (new Template (this, templateElement)));
}

//==============================================================================
LayoutComp::Ptr Interface::createComponent (LayoutComp::Ptr parentNode, const juce::XmlElement& element, Resolver resolver)
{
    jassert (parentNode != nullptr);
    // Declared first so that every path out below, return or throw, undoes the count; template
    // uses pass through here too and count toward the same depth.
    const BuildDepthScope depthScope (buildDepth, maxBuildDepth);

    const auto& tagName = element.getTagName();
    // A factory wins over a template with the same tag name.
    const auto factory = factories[tagName];

    if (factory == nullptr)
    {
        const auto templateToUse = templates[tagName];

        if (templateToUse == nullptr)
            throwTemplateError ("Failed to find factory or template: " + tagName);

        // The resolver passed in is not used: a template sees its own arguments only.
        return templateToUse->instantiate (parentNode, element);
    }

    // Checked before creating, so the 10000th component is still built and the attempt at the next
    // one throws.
    if (components.size() >= maxComponents)
        throwTemplateError ("Template builds more than " + juce::String (maxComponents) + " components");

    // The events flag is read before the resolver is installed: it takes no variable.
    FactoryParams params (element);
    // Empty after a memory load, since loadFromMemory empties templateFile.
    params.templatePath = templateFile.getFullPathName();

    if (params.events && eventSink == nullptr)
        throwTemplateError ("Component factory has events, but no event sink is set");

    // A resolver from an enclosing template is chained with the interface's own; without one, the
    // interface variables alone answer.
    params.resolver = resolver ? makeChainedResolver (*this, resolver) : makeInterfaceResolver (*this);

    // The unique_ptr owns the component until it is released into components, so a throw before
    // then frees it.
    std::unique_ptr<juce::Component> component (factory->create (params));

    if (component == nullptr)
        throwTemplateError ("Component factory returned an invalid component");

    const juce::String id (params.getString ("id", ""));

    if (id.isNotEmpty())
        component->setComponentID (id);

    const auto alpha = params.getString ("alpha", "");
    // alpha="0.5" draws the component at half opacity; with no alpha attribute it stays opaque.
    component->setAlpha (alpha.isEmpty() ? 1.0f : (float) juce::CharacterFunctions::getDoubleValue (alpha.text));

    // The framework offers attributes only by index, each found by walking the list from its
    // start; the parser keeps an element to 256 attributes, which bounds the walks. The count
    // is taken once.
    for (int i = 0, numAttributes = element.getNumAttributes(); i < numAttributes; ++i)
    {
        const auto& name = element.getAttributeName (i);

        // "data-" alone names no property: a property needs a name.
        if (name.startsWith ("data-") && name.length() > 5)
            component->getProperties().set (name.substring (5), element.getAttributeValue (i));
    }

    LayoutComp::Ptr node (new LayoutComp (component.get()));
    factory->applyLayout (params, node);

    // Made visible before it is added, so it shows as soon as it becomes a child.
    component->setVisible (true);
    addChildComponent (component.get());
    components.add (component.release());

    for (auto* child : element.getChildIterator())
    {
        // Text between elements is not an element to build.
        if (child->isTextElement())
            continue;

        // acceptsChild is asked for each child, so a factory can stop taking children part way; a
        // refused child is skipped without an error.
        if (factory->acceptsChild (params, node))
        {
            // Children get the same resolver, so an enclosing template's arguments reach elements
            // nested inside it.
            auto childNode = createComponent (node, *child, resolver);
            factory->addChild (params, node, childNode);
        }
    }

    // Registered after the children, so with a duplicate id, the element that finishes last owns
    // the entry.
    if (id.isNotEmpty())
        idMap.set (id, node);

    // The node joins its parent only once its subtree is complete, and finishLayout runs last,
    // with both nodes known.
    parentNode->addChild (node);
    factory->finishLayout (params, node, parentNode);
    return node;
}

//==============================================================================
void Interface::reportError (juce::StringRef text)
{
    // Messages accumulate until clear or clearMessages; each one repaints so it shows at once.
    messages.add ({ 1, text });
    repaint();
}

void Interface::reportWarning (juce::StringRef text)
{
    messages.add ({ 0, text });
    repaint();
}

void Interface::clearMessages()
{
    messages.clear();
    repaint();
}

juce::Component* Interface::findComponentById (juce::Component* rootComponent, juce::StringRef id)
{
    if (rootComponent == nullptr)
        return nullptr;

    const juce::String key (id);

    // The id map is used only when the search starts at the interface itself; any other start
    // walks component IDs instead.
    if (root != nullptr && rootComponent == root->component && idMap.contains (key))
        return idMap[key]->component;

    // findChildWithID looks only at direct children, so every direct child is checked before any
    // deeper subtree.
    if (auto* child = rootComponent->findChildWithID (id))
        return child;

    for (auto* child : rootComponent->getChildren())
        if (auto* found = findComponentById (child, id))
            return found;

    return nullptr;
}
} // namespace vf::gui
