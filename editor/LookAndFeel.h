#pragma once

#include "gui/LookAndFeel.h"

/**
    The plug-in's drawing style: the library's style with dark grey knobs whose red value arc
    runs along the very edge of the disc, red pointers, and Roboto fonts until an interface
    first installs it (which replaces both fonts with its default typeface and size).

    One instance serves the whole process: made by the first editor, kept across editors, deleted
    by the framework at shutdown. Message thread only; drawing allocates nothing of its own.
*/
class LookAndFeel : public vf::gui::LookAndFeel
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** The process-wide instance, created on the first call. */
    static LookAndFeel* getInstance();

private:
    static LookAndFeel* instance;

    JUCE_DECLARE_NON_COPYABLE (LookAndFeel)
};
