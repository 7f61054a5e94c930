#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <string>

// A comment line with inline emoji, drawn by the view itself: every character in grey at 14
// points and every known token as an 18-point picture, a new line 24 points lower once the pen
// has passed the width less 18. The element equal to the comment's name ("name:") is drawn in
// the name colour.
class MojiFaceView : public platform::View {
public:
    MojiFaceView();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kFontSize = 14;
    static constexpr double kEmojiSize = 18;
    static constexpr double kLineStep = 24;
    static constexpr double kMeasureHeight = 36;

    void setCommentName(std::string name) { commentName_ = std::move(name); }
    const std::string& commentName() const { return commentName_; }
    // Keeps the runs and the wrap width, and asks for a redraw.
    void showMessage(const platform::Value& runs, double width);
    // The text shown, tokens included, in order.
    std::string displayText() const override;

    void draw(platform::Painter& painter, platform::Rect dirty) override;

private:
    struct Pen;
    void drawText(platform::Painter& painter, Pen& pen, const std::string& text, platform::Color color) const;

    platform::Value data_;
    std::string commentName_;
    double viewWidth_ = 0;
};
