#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <string>
#include <vector>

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

    void setCommentName(std::string name);
    const std::string& commentName() const { return commentName_; }
    // Keeps the runs and the wrap width, and asks for a redraw.
    void showMessage(const platform::Value& runs, double width);
    // The text shown, tokens included, in order.
    std::string displayText() const override;

    // Draws only the characters and pictures that meet both the clip and the view's bounds.
    void draw(platform::Painter& painter, platform::Rect dirty) override;

    // Characters and pictures placed since the program started: a text is placed once per runs,
    // name and width, not at every frame.
    static size_t itemsPlaced();

private:
    // One character (image < 0) or picture at its place; places never go up, line after line.
    struct Placed {
        double x, y, width;
        char32_t character;
        int image;   // index into images_
        bool name;
    };
    struct Pen;

    void layOut();
    void placeText(Pen& pen, const std::string& text, bool name);

    platform::Value data_;
    std::string commentName_;
    double viewWidth_ = 0;
    bool laidOut_ = false;
    std::vector<Placed> placed_;
    std::vector<std::string> images_;
};
