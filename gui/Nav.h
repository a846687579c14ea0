#pragma once

#include "gui/layout/LayoutComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
class Interface;

/**
    The component of the "nav" element: a page container. Each child element is one page, and
    only the current page's subtree takes part in the layout; the Nav draws nothing itself.

    Its layout node is given by its factory once the pages are built. Message thread only.
*/
class Nav : public juce::Component
{
public:
    explicit Nav (Interface* owner);
    ~Nav() override;

    /** Shows the child element at that index and hides every other one; an index outside the
        pages shows none. Before the Nav has its node only the page number is kept. */
    virtual void setPage (int page);

    int defaultPage = 0;            ///< the page shown once the element is built
    int currentPage = 0;            ///< the page last passed to setPage
    Interface* owner;               ///< the interface that built it, not owned
    LayoutComp::Ptr node;           ///< the element's own layout node

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nav)
};
} // namespace vf::gui
