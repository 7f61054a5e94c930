/*
 * Keeps the canvas's strokes as three parallel lists (point lists, colour codes, widths), with
 * redo stacks of the same shape, and draws them. A stroke is fed its colour and width first, then
 * begun, given points and finished. Beginning sets the redo stacks aside so cancelStroke can bring
 * them back, and finishing drops them for good. Undo, redo and clear move whole entries between
 * the lists and mark the offscreen picture stale. draw redraws that picture only when it is stale
 * or its pixel size or scale changed, then paints the stroke under way on top; if no picture can
 * be made, it draws every stroke from its points.
 */
#include "inclass/PaintView.h"

#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"

#include <cmath>

using namespace platform;

namespace {
// Requires a non-empty list; every caller checks emptiness first.
template <class T>
T popLast(std::vector<T>& list)
{
    T last = std::move(list.back());
    list.pop_back();
    return last;
}

// Reads front(), so it needs at least one point; the callers pass only strokes of two or more
// points.
void strokePoints(Painter& painter, const PaintView::Stroke& points, Color colour, float width)
{
    Path path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    painter.strokePath(path, StrokeStyle{colour, width, LineCap::Round, LineJoin::Round});
}
}  // namespace

PaintView::PaintView() : PaintView(Rect{}) {}

PaintView::PaintView(Rect frame) : View(frame)
{
    // Not opaque, so the page below the canvas shows through, including where the eraser cleared
    // pixels.
    setOpaque(false);
    myallline_.reserve(10);
    myallColor_.reserve(10);
    myallwidth_.reserve(10);
}

const ClassInfo& PaintView::classInfo()
{
    static const ClassInfo info("PaintView", &View::classInfo());
    return info;
}

// Codes 0 to 6 map to fixed colours; any other code, e.g. 9 with current black, returns black
// unchanged.
Color PaintView::colourFor(int32_t code, Color current)
{
    switch (code) {
    case kOrange: return Color::rgb(255, 128, 0);
    case kMagenta: return Color::rgb(255, 0, 255);
    case kBlue: return Color::rgb(0, 0, 255);
    case kBlack: return Color::black();
    case kGreen: return Color::rgb(0, 255, 0);
    case kRed: return Color::rgb(255, 0, 0);
    case kEraser: return Color::clear();
    default: return current;
    }
}

// An unknown code therefore draws in the colour of the stroke drawn just before it.
void PaintView::IntsegmentColor() { segmentColor_ = colourFor(Intsegmentcolor_, segmentColor_); }

// Colour and width arrive before the stroke's points, so while a stroke is under way these lists
// are one entry longer than myallline_.
void PaintView::Introductionpoint4(int32_t colour) { myallColor_.push_back(colour); }

void PaintView::Introductionpoint5(int32_t width) { myallwidth_.push_back(width); }

// Begins a stroke: std::exchange empties the redo stacks into the saved ones, so a new stroke ends
// redo only once it finishes.
void PaintView::Introductionpoint1()
{
    myallpoint_.clear();
    savedDeleteLine_ = std::exchange(allDeleteLine_, {});
    savedDeleteColor_ = std::exchange(allDeleteColor_, {});
    savedDeleteWidth_ = std::exchange(allDeleteWidth_, {});
}

void PaintView::Introductionpoint3(Point point) { myallpoint_.push_back(point); }

// Copies the points, so myallpoint_ still holds them until the next begin clears them. Clearing
// the saved stacks makes the dropped redo steps final.
void PaintView::Introductionpoint2()
{
    myallline_.push_back(myallpoint_);
    savedDeleteLine_.clear();
    savedDeleteColor_.clear();
    savedDeleteWidth_.clear();
    finishedChanged();
}

void PaintView::cancelStroke()
{
    myallpoint_.clear();
    // The entries beyond the finished strokes belong to the stroke that never finished.
    if (myallColor_.size() > myallline_.size()) myallColor_.resize(myallline_.size());
    if (myallwidth_.size() > myallline_.size()) myallwidth_.resize(myallline_.size());
    // Restores the redo steps only if nothing reached the redo stacks since the stroke began;
    // otherwise the saved ones are discarded.
    if (allDeleteLine_.empty() && !savedDeleteLine_.empty()) {
        allDeleteLine_ = std::move(savedDeleteLine_);
        allDeleteColor_ = std::move(savedDeleteColor_);
        allDeleteWidth_ = std::move(savedDeleteWidth_);
    }
    savedDeleteLine_.clear();
    savedDeleteColor_.clear();
    savedDeleteWidth_.clear();
    setNeedsDisplay();
}

void PaintView::myLineFinallyRemove()
{
    // Undo needs an entry in all three lists. It moves the last stroke, colour and width onto the
    // redo stacks together.
    if (!myallline_.empty() && !myallColor_.empty() && !myallwidth_.empty()) {
        allDeleteLine_.push_back(popLast(myallline_));
        allDeleteColor_.push_back(popLast(myallColor_));
        allDeleteWidth_.push_back(popLast(myallwidth_));
        myallpoint_.clear();
        finishedChanged();
    }
    setNeedsDisplay();
}

void PaintView::recoveryFinallyLine()
{
    // Redo moves the last undone entry back. Colour and width move only when present.
    if (!allDeleteLine_.empty()) {
        myallline_.push_back(popLast(allDeleteLine_));
        if (!allDeleteColor_.empty()) myallColor_.push_back(popLast(allDeleteColor_));
        if (!allDeleteWidth_.empty()) myallwidth_.push_back(popLast(allDeleteWidth_));
        finishedChanged();
    }
    setNeedsDisplay();
}

void PaintView::myalllineclear()
{
    // With no finished strokes it does nothing. The redo stacks are left as they are, so strokes
    // undone before a clear can still be redone.
    if (myallline_.empty()) return;
    // Assigning {} drops capacity, hence the reserve again.
    myallline_ = {};
    myallColor_ = {};
    myallwidth_ = {};
    myallline_.reserve(10);
    myallColor_.reserve(10);
    myallwidth_.reserve(10);
    myallpoint_.clear();
    finishedChanged();
    setNeedsDisplay();
}

// Only marks the picture stale; the next draw repaints it.
void PaintView::finishedChanged() { finishedValid_ = false; }

void PaintView::strokeFinished(Painter& painter, size_t index)
{
    // Stored width plus one, e.g. a stored 2 draws 3 wide. An index beyond the colour or width
    // list keeps the previous stroke's code and width.
    if (index < myallColor_.size() && index < myallwidth_.size()) {
        Intsegmentcolor_ = myallColor_[index];
        Intsegmentwidth_ = static_cast<float>(myallwidth_[index] + 1);
    }
    const Stroke& points = myallline_[index];
    // A single-point stroke, such as a tap, draws nothing.
    if (points.size() < 2) return;
    // The eraser's strokes make what they cover transparent, so the page below shows.
    painter.setBlendMode(Intsegmentcolor_ == kEraser ? BlendMode::Clear : BlendMode::Normal);
    IntsegmentColor();
    strokePoints(painter, points, segmentColor_, Intsegmentwidth_);
    // Back to normal so later drawing on this painter does not erase.
    painter.setBlendMode(BlendMode::Normal);
}

// Drawn over the finished strokes in the normal mode: an eraser under way shows nothing yet.
void PaintView::strokeInProgress(Painter& painter)
{
    // back() is the entry of the stroke under way, pushed before it began.
    if (myallpoint_.size() < 2 || myallColor_.empty() || myallwidth_.empty()) return;
    Intsegmentcolor_ = myallColor_.back();
    Intsegmentwidth_ = static_cast<float>(myallwidth_.back() + 1);
    IntsegmentColor();
    strokePoints(painter, myallpoint_, segmentColor_, Intsegmentwidth_);
}

void PaintView::drawFinished(Painter& painter)
{
    // Oldest first, so later strokes and eraser strokes act on the earlier ones.
    for (size_t i = 0; i < myallline_.size(); ++i) strokeFinished(painter, i);
}

void PaintView::drawFromPoints(Painter& painter)
{
    // One group: the eraser clears this canvas's own pixels, never what lies under it.
    painter.beginGroup();
    drawFinished(painter);
    strokeInProgress(painter);
    painter.endGroup(1.0);
}

bool PaintView::preparePicture(Painter& painter)
{
    // Pixel size is view size times pixels per point, rounded; e.g. 320×480 at scale 2 gives
    // 640×960.
    double scale = painter.pixelsPerPoint();
    int w = static_cast<int>(std::lround(width() * scale)), h = static_cast<int>(std::lround(height() * scale));
    if (w < 1 || h < 1) return false;
    bool sameSize = finished_ && finished_->width() == w && finished_->height() == h && finishedScale_ == scale;
    if (finishedValid_ && sameSize) return true;
    // A new size or scale allocates a new picture; the same size is cleared and redrawn in place.
    if (!sameSize) finished_ = std::make_shared<OffscreenPicture>(w, h);
    finished_->clear();
    std::unique_ptr<Painter> into = painter.painterInto(*finished_, scale);
    // When no painter can target the picture it is dropped and false makes draw fall back to
    // drawing from points.
    if (!into) {
        finished_.reset();
        return false;
    }
    drawFinished(*into);
    finishedScale_ = scale;
    finishedValid_ = true;
    return true;
}

void PaintView::draw(Painter& painter, Rect)
{
    // The dirty rect is ignored: the whole picture is drawn at the view's bounds, then the stroke
    // under way.
    if (!preparePicture(painter)) {
        drawFromPoints(painter);
        return;
    }
    painter.drawPicture(*finished_, Rect{0, 0, width(), height()});
    strokeInProgress(painter);
}
