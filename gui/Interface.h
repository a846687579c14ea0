#pragma once

#include "gui/AttachmentRegistry.h"
#include "gui/Factory.h"
#include "gui/FactoryParams.h"
#include "gui/Template.h"
#include "gui/layout/LayoutComp.h"
#include "gui/layout/LayoutEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vf::gui
{
class InterfaceEventSink;
class LookAndFeel;

/**
    The root component of the library: it reads an XML template, builds its elements through
    the registered factories and templates (every built component becomes a direct child of the
    interface, the document's nesting lives in the layout nodes), lays them out with the
    stacking-box engine and owns everything it built. Errors and warnings are drawn over it,
    errors in red and warnings in yellow, one 12-pixel line each.

    Before loading, the owner registers its factories and sets valueTreeState, eventSink, the
    default typeface and size and the look and feel; then it loads and attaches the interface
    to its editor or dialog window, whose size the interface then sets and follows.

    Template errors are thrown as std::runtime_error while building and end the build: the
    interface is cleared and shows the error alone. Outside input is bounded: template files
    (8 MB) and the theme file (1 MB) are read through BoundedXmlReader, image files (32 MB)
    are decoded only when their header declares at most maxImagePixels (ImageHeader), and all
    of them only when they are regular files (RegularFile); a build stops with an
    error when elements and template uses nest more than maxBuildDepth levels deep, when it
    would own more than maxComponents components, or when a template uses itself.

    Message thread only: the owner's calls, the framework's component and timer callbacks.
    Loading allocates; a layout reuses the context's block of 1024 items and allocates only for
    a larger tree.
*/
class Interface : public juce::Component,
                  private juce::Timer,
                  private juce::ComponentListener
{
public:
    using Resolver = std::function<juce::StringRef (juce::StringRef)>;

    /** An error or warning drawn over the interface. */
    struct Message
    {
        juce::int32 type;   ///< 0 warning, 1 error
        juce::String text;
    };

    /** Elements and template uses nested deeper than this stop the build. */
    static constexpr int maxBuildDepth = 128;

    /** The most components one interface builds and owns. */
    static constexpr int maxComponents = 10000;

    /** The largest template file that is read. */
    static constexpr juce::int64 maxTemplateFileBytes = 8 * 1024 * 1024;

    /** The largest theme file that is read. */
    static constexpr juce::int64 maxThemeFileBytes = 1024 * 1024;

    /** The largest image file that an "img" element reads; a larger one counts as missing. */
    static constexpr juce::int64 maxImageFileBytes = 32 * 1024 * 1024;

    /** The most pixels that an image file read by an "img" element may declare (4096 by 4096);
        one that declares more counts as missing and is not decoded. The decoders take their
        memory for all of them at once (up to 9 bytes a pixel, for a progressive JPEG) and
        their work grows with them: at this limit the costliest file of any format decodes
        within 256 MB and a few seconds. */
    static constexpr juce::int64 maxImagePixels = 4096 * 4096;

    Interface();
    ~Interface() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    //==============================================================================
    /** Installs the look and feel on the interface; the first installation of an object makes
        it the framework's default and gives it its two fonts from the default typeface (the
        framework's when there is none) and the default font size. */
    virtual void setLookAndFeel (LookAndFeel* newLookAndFeel);

    /** setLookAndFeel with the library's own instance. */
    virtual void useDefaultLookAndFeel();

    virtual void setVariable (juce::StringRef name, const juce::String& value);
    virtual void removeVariable (juce::StringRef name);

    /** The value, valid until the variable is set again or removed; a name without a value
        gives the empty text and is from then on present with it. */
    virtual juce::StringRef getVariable (juce::StringRef name);

    /** "name", "manufacturer", "website", "email" and "version" of the plug-in. */
    virtual void setDefaultVariables();

    /** Loads the template file; with livereload (or after a failed build) it is watched once a
        second and rebuilt when its modification time changes. */
    virtual void loadFromFile (const juce::File& file);

    /** Loads the UTF-8 template text; does not clear first. */
    virtual void loadFromMemory (const char* xmlText);

    /** Builds the tree from the "gui" element; anything else reports "Xml is invalid!". */
    virtual void load (const std::unique_ptr<juce::XmlElement>& element);

    virtual void reloadTemplateFile();
    virtual void clear();
    virtual void performLayout();
    virtual layout::Context& getLayoutContext();

    /** Marks the layout invalid and repaints; the next paint lays out. */
    virtual void invalidateLayout();

    virtual bool isResizable() const;

    /** Becomes a visible child of the parent (640 by 480 when it has no size yet), which attaches
        it to the nearest editor or dialog window above. */
    virtual void attachTo (juce::Component& parent);

    virtual void registerFactory (const juce::String& name, std::function<juce::Component* (const FactoryParams&)> function);
    virtual void registerFactory (const juce::String& name, Factory::Ptr factory);
    virtual void unregisterFactory (const juce::String& name);

    /** Registers the library's own elements. */
    virtual void registerDefaultFactories();

    /** "#" and hexadecimal ARGB digits, else a colour named in the template or theme, else
        transparent black. */
    virtual juce::Colour getColour (juce::StringRef text);

    virtual void setDefaultTypeface (juce::StringRef name);
    virtual void setDefaultTypeface (const juce::Typeface::Ptr& typeface);
    virtual juce::Typeface::Ptr getDefaultTypeface();
    virtual void setDefaultFontSize (float newSize);

    /** Reads "colors.xml" in the folder beside the plug-in module named like it with the
        extension ".theme"; anything missing, unreadable or other than a regular file (links
        followed) is ignored. */
    virtual void loadThemeColours();

    /** Each "color" child with an "id": a colour-ID name sets that colour on the interface,
        any other id names a colour for getColour. */
    virtual void parseColours (const juce::XmlElement& colours);

    virtual void addTemplate (const juce::XmlElement& templateElement);

    /** Builds the element and its subtree under parentNode (not null) and returns its node;
        throws std::runtime_error for template errors. */
    virtual LayoutComp::Ptr createComponent (LayoutComp::Ptr parentNode, const juce::XmlElement& element, Resolver resolver);

    //==============================================================================
    /** Sizes the editor (mode 1) or dialog window (mode 2) to the interface (500 by 200 for a
        side that is 0), follows its size from now on and lets the template decide whether it
        is resizable. */
    void attach (juce::Component& parent, int mode);

    void reportError (juce::StringRef text);
    void reportWarning (juce::StringRef text);
    void clearMessages();

    /** From the interface itself: the element registered last under that id. Otherwise the
        first direct child of root with the component ID, then each child's subtree in turn. */
    juce::Component* findComponentById (juce::Component* root, juce::StringRef id);

protected:
    int attachMode = 0;                 ///< 0 nothing, 1 an audio-processor editor, 2 a dialog window
    juce::Array<Message> messages;

public:
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;   ///< not owned
    InterfaceEventSink* eventSink = nullptr;                        ///< not owned

protected:
    juce::File templateFile;
    juce::int64 templateTime = 0;
    bool resizable = false;
    juce::Array<juce::Component*> components;                       ///< owned, in building order
    juce::HashMap<juce::String, LayoutComp::Ptr> idMap;

public:
    AttachmentRegistry attachments;

protected:
    juce::HashMap<juce::String, juce::Colour> namedColours;
    juce::HashMap<juce::String, juce::String> variables;
    juce::HashMap<juce::String, Factory::Ptr> factories;
    juce::HashMap<juce::String, Template::Ptr> templates;
    juce::Typeface::Ptr defaultTypeface;
    float defaultFontSize = 14.0f;
    layout::Context layoutContext;
    bool layoutInvalid = false;
    LayoutComp::Ptr root;

private:
    friend class Factory;

    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void watchTemplateFile (bool shouldWatch);

    int buildDepth = 0;
    juce::Component::SafePointer<juce::Component> attachedEditor, attachedDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Interface)
};
} // namespace vf::gui
