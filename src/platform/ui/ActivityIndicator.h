#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewTicker.h"

namespace platform {

enum class ActivityStyle { WhiteLarge, White, Gray };

// A spinner, turning a twelfth of a circle at a time while it animates and shows; hidden while
// stopped unless told otherwise.
class ActivityIndicator : public View {
public:
    static constexpr int kSteps = 12;
    static constexpr double kStepInterval = 1.0 / kSteps;

    explicit ActivityIndicator(ActivityStyle style = ActivityStyle::White);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    ActivityStyle style() const { return style_; }
    void setStyle(ActivityStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void setColor(Color color) { color_ = color; }
    Color color() const { return color_; }

    Size sizeThatFits(Size) const override;
    std::string stateText() const override { return animating_ ? "spinning" : "stopped"; }

    void draw(Painter& painter, Rect dirty) override;
    // Whether a timer turns it now (only while it animates and shows).
    bool isTurning() const { return turner_.isTicking(); }

protected:
    void didMoveToWindow() override;

private:
    ActivityStyle style_;
    bool animating_ = false;
    int phase_ = 0;   // the spoke drawn darkest
    ViewTicker turner_{*this, kStepInterval, [this] { phase_ = (phase_ + 1) % kSteps; }};
    bool hidesWhenStopped_ = true;
    Color color_ = Color::white();
};

}  // namespace platform
