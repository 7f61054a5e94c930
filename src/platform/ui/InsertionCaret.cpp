/*
 * A thin bar drawn at a text insertion point. place() positions and shows it and starts the blink
 * timer, conceal() hides it and stops the timer, and the ticker toggles lit_ to make it blink.
 */
#include "platform/ui/InsertionCaret.h"

#include "platform/gfx/Painter.h"

namespace platform {

const ClassInfo& InsertionCaret::classInfo()
{
    static const ClassInfo info("InsertionCaret", &View::classInfo());
    return info;
}

InsertionCaret::InsertionCaret()
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

void InsertionCaret::place(Rect line, Color color)
{
    // The bar is centred on the insertion x: for x=10 it spans 9 to 11.
    const Rect frame{line.x - kWidth / 2, line.y, kWidth, line.height};
    const bool moved = isHidden() || !(frame == this->frame());
    if (moved) setFrame(frame);
    if (!(color == color_)) {
        color_ = color;
        setNeedsDisplay();
    }
    if (isHidden()) setHidden(false);
    // A caret shown again at the same spot keeps its blink phase; a move or a fresh show relights
    // it.
    if (!moved && blinker_.isActive()) return;
    if (!lit_) {
        lit_ = true;
        setNeedsDisplayInRect(bounds());
    }
    blinker_.setActive(true);
}

void InsertionCaret::conceal()
{
    blinker_.setActive(false);
    // Setting lit_ here means the next place() starts lit.
    lit_ = true;
    if (!isHidden()) setHidden(true);
}

void InsertionCaret::didMoveToWindow()
{
    // A caret taken out of any window stops its timer.
    if (!window()) blinker_.setActive(false);
}

void InsertionCaret::draw(Painter& painter, Rect)
{
    if (!isHidden()) blinker_.viewDrawn();
    if (lit_) painter.fillRect({0, 0, width(), height()}, color_);
}

}  // namespace platform
