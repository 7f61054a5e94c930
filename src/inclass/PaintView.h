#pragma once

#include "platform/gfx/OffscreenPicture.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <vector>

// The whiteboard's canvas: strokes kept as lists of points with a colour code and a width,
// undo, redo and clear. It reports nothing; the whiteboard feeds it and sends the actions.
// Finished strokes are kept drawn in an offscreen picture that only finishing, undo, redo,
// clear and a new size redraw, so a finger's move costs the picture and the stroke under way,
// not every point on the canvas.
class PaintView : public platform::View {
public:
    using Stroke = std::vector<platform::Point>;

    // Pen colour codes; kEraser clears what it covers.
    static constexpr int kOrange = 0, kMagenta = 1, kBlue = 2, kBlack = 3, kGreen = 4, kRed = 5, kEraser = 6;

    PaintView();
    explicit PaintView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // One stroke, in this order: colour, width, begin, a point per touch event, finish.
    void Introductionpoint4(int32_t colour);
    void Introductionpoint5(int32_t width);
    void Introductionpoint1();
    void Introductionpoint3(platform::Point point);
    void Introductionpoint2();
    // A touch sequence the system took away: the stroke begun leaves no trace, and the redo
    // steps its beginning dropped come back.
    void cancelStroke();

    void myLineFinallyRemove();
    void recoveryFinallyLine();
    void myalllineclear();

    const std::vector<Stroke>& myallline() const { return myallline_; }
    const std::vector<int32_t>& myallColor() const { return myallColor_; }
    const std::vector<int32_t>& myallwidth() const { return myallwidth_; }
    const Stroke& myallpoint() const { return myallpoint_; }
    size_t redoCount() const { return allDeleteLine_.size(); }

    // The colour a code draws in; other codes keep `current`.
    static platform::Color colourFor(int32_t code, platform::Color current);

    void draw(platform::Painter& painter, platform::Rect dirty) override;
    // Every stroke from its points, as the canvas looks (the picture's reference).
    void drawFromPoints(platform::Painter& painter);

private:
    std::vector<Stroke> myallline_;
    std::vector<int32_t> myallColor_;
    std::vector<int32_t> myallwidth_;
    Stroke myallpoint_;
    std::vector<Stroke> allDeleteLine_;
    std::vector<int32_t> allDeleteColor_;
    std::vector<int32_t> allDeleteWidth_;
    // What the beginning of the stroke under way took off the redo stacks.
    std::vector<Stroke> savedDeleteLine_;
    std::vector<int32_t> savedDeleteColor_;
    std::vector<int32_t> savedDeleteWidth_;
    int32_t Intsegmentcolor_ = kRed;
    float Intsegmentwidth_ = 3;
    platform::Color segmentColor_ = platform::Color::black();

    platform::OffscreenPictureRef finished_;
    double finishedScale_ = 0;
    bool finishedValid_ = false;

    void IntsegmentColor();
    void strokeFinished(platform::Painter& painter, size_t index);
    void strokeInProgress(platform::Painter& painter);
    void drawFinished(platform::Painter& painter);
    bool preparePicture(platform::Painter& painter);
    void finishedChanged();
};
