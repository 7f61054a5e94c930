#pragma once

#include "platform/ui/View.h"

namespace platform {

enum class ActivityStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicator : public View {
public:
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

private:
    ActivityStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    Color color_ = Color::white();
};

}  // namespace platform
