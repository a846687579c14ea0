#include "gui/Nav.h"

#include "gui/Interface.h"

namespace vf::gui
{
Nav::Nav (Interface* ownerToUse)
    : owner (ownerToUse)
{
}

Nav::~Nav() = default;

void Nav::setPage (int page)
{
    currentPage = page;

    // Without a node there are no pages yet: the number is kept, nothing else changes.
    if (node == nullptr)
        return;

    for (int i = 0; i < node->children.size(); ++i)
        node->children.getReference (i)->visible = (i == page);

    if (owner != nullptr)
        owner->invalidateLayout();
}
} // namespace vf::gui
