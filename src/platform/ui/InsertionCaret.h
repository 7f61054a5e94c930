#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewTicker.h"

namespace platform {

// The bar a focused text input draws at its insertion point, blinking as a desktop's inputs do:
// lit for half a second, dark for half, and lit again from the start whenever it moves. Each
// blink redraws only its own rectangle; a concealed caret has no timer.
class InsertionCaret : public View {
public:
    static constexpr double kBlinkInterval = 0.5;
    static constexpr double kWidth = 2;

    InsertionCaret();

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Shows it lit at the insertion point: x and the line's top and height, in the superview's
    // coordinates.
    void place(Rect line, Color color);
    // Takes it away (the input lost the focus).
    void conceal();
    bool isLit() const { return lit_ && !isHidden(); }
    bool isBlinking() const { return blinker_.isTicking(); }

    void draw(Painter& painter, Rect dirty) override;

protected:
    void didMoveToWindow() override;

private:
    bool lit_ = true;
    Color color_ = Color::black();
    ViewTicker blinker_{*this, kBlinkInterval, [this] { lit_ = !lit_; }};
};

}  // namespace platform
