/*
 * Installs a layout rule on the view's current superview that sets the view's frame on each
 * layout, from the superview's bounds and, when given, the bottom of the view below.
 */
#include "platform/ui/PinEdges.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

void pinEdges(View& view, View* below, double spacing)
{
    View* parent = view.superview();
    // A view without a superview gets no rule.
    if (!parent) return;
    std::weak_ptr<Responder> weakView = view.weak_from_this();
    std::weak_ptr<Responder> weakBelow = below ? below->weak_from_this() : std::weak_ptr<Responder>();
    // Recorded apart from weakBelow, so that a below view that has since gone can be told from
    // having none.
    bool hasBelow = below != nullptr;
    parent->addLayoutRule([weakView, weakBelow, hasBelow, spacing](View& superview) {
        auto v = std::dynamic_pointer_cast<View>(weakView.lock());
        // The rule returns false without setting a frame when the view is gone or has moved to
        // another superview.
        if (!v || v->superview() != &superview) return false;
        Rect bounds = superview.bounds();
        double top = bounds.y;
        if (hasBelow) {
            auto b = std::dynamic_pointer_cast<View>(weakBelow.lock());
            if (!b) return false;
            // Example: a below view whose bottom is at 44 in the superview, with a spacing of 8,
            // puts the top at 52.
            top = b->convertRect(b->bounds(), &superview).maxY() + spacing;
        }
        // The height is clamped to 0 when the top falls below the superview's bottom.
        v->setFrame({bounds.x, top, bounds.width, std::max(0.0, bounds.maxY() - top)});
        return true;
    });
}

}  // namespace platform
