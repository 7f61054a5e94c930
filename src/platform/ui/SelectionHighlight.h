#pragma once

#include "platform/ui/View.h"

#include <vector>

namespace platform {

// The tint behind a text input's selected text: one rectangle a line the selection spans.
class SelectionHighlight : public View {
public:
    static constexpr Color kColor{179, 215, 255, 255};

    SelectionHighlight();

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // The lines' rectangles, in the superview's coordinates; none hides it.
    void cover(const std::vector<Rect>& lines);
    // Rectangles of a selection from `from` to `to` (each an insertion point's line: x, top and
    // height) over lines `width` wide starting at x 0.
    static std::vector<Rect> linesBetween(Rect from, Rect to, double width);

    void draw(Painter& painter, Rect dirty) override;

private:
    std::vector<Rect> lines_;   // in its own coordinates
};

}  // namespace platform
