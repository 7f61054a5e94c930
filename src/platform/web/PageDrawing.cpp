/*
 * Records drawing ops, each with the rectangle it covers and the intersection of the clips in
 * force when it was recorded, then replays them onto a painter. Ops that are empty or wholly
 * outside their clip are dropped while recording, so replay only tests each op against the visible
 * area. Clips nest through paired pushClip and popClip calls.
 */
#include "platform/web/PageDrawing.h"

#include "platform/gfx/TextLayout.h"

#include <algorithm>

namespace platform {

namespace {

// Empty when the two do not overlap.
std::optional<Rect> intersection(const Rect& a, const Rect& b)
{
    // Example: a = (0,0,10,10) and b = (5,5,10,10) give x = 5, y = 5, right = 10, bottom = 10, so
    // (5,5,5,5); if b started at x = 10, right would equal x, and edges that only touch count as
    // no overlap.
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const double right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    if (right <= x || bottom <= y) return std::nullopt;
    return Rect(x, y, right - x, bottom - y);
}

bool overlaps(const Rect& a, const Rect& b) { return intersection(a, b).has_value(); }

}  // namespace

PageDrawing::PageDrawing() = default;
PageDrawing::~PageDrawing() = default;

void PageDrawing::text(std::string text, const Font& font, Color color, const Rect& rect)
{
    Op op = opOf(Kind::Text, rect);
    op.color = color;
    op.text = std::move(text);
    op.font = font;
    add(std::move(op));
}

void PageDrawing::fill(const Rect& rect, Color color)
{
    Op op = opOf(Kind::Fill, rect);
    op.color = color;
    add(std::move(op));
}

void PageDrawing::fillPath(const Path& path, const Rect& bounds, Color color)
{
    Op op = opOf(Kind::FillPath, bounds);
    op.color = color;
    op.path = path;
    add(std::move(op));
}

void PageDrawing::strokePath(const Path& path, const Rect& bounds, const StrokeStyle& style)
{
    // The stroke reaches half its width outside the path.
    const double half = style.width / 2;
    // Example: bounds (10,10,20,20) with width 4 become (8,8,24,24), so a stroke lying along the
    // edge of a clip or of the visible area still counts as overlapping it.
    Op op = opOf(Kind::StrokePath,
                 Rect(bounds.x - half, bounds.y - half, bounds.width + style.width, bounds.height + style.width));
    op.path = path;
    op.stroke = style;
    add(std::move(op));
}

void PageDrawing::picture(std::string address, const Rect& rect)
{
    Op op = opOf(Kind::Picture, rect);
    op.text = std::move(address);
    add(std::move(op));
}

PageDrawing::Op PageDrawing::opOf(Kind kind, const Rect& rect)
{
    Op op;
    op.kind = kind;
    op.rect = rect;
    return op;
}

void PageDrawing::pushClip(const Rect& rect)
{
    std::optional<Rect> clip = rect;
    // Each new clip is narrowed by the one below it, so the top of the stack is always the
    // intersection of every clip pushed and not yet popped.
    if (!clips_.empty() && clips_.back())
        // Nothing shows under clips that do not overlap: a clip of no size.
        clip = intersection(*clips_.back(), rect).value_or(Rect(rect.x, rect.y, 0, 0));
    clips_.push_back(clip);
}

void PageDrawing::popClip()
{
    // A pop with no clip pushed is ignored.
    if (!clips_.empty()) clips_.pop_back();
}

void PageDrawing::add(Op op)
{
    // Ops with an empty rectangle, or lying outside their clip, are never stored and so cost
    // nothing on any replay.
    if (op.rect.isEmpty()) return;
    if (!clips_.empty()) op.clip = clips_.back();
    if (op.clip && !overlaps(*op.clip, op.rect)) return;
    ops_.push_back(std::move(op));
}

void PageDrawing::replay(Painter& painter, const Rect& visible,
                         const std::function<bool(const std::string& address, const Rect& rect)>& shows) const
{
    for (const Op& op : ops_) {
        // An op is skipped when its rectangle or its clip misses the visible area; the painter is
        // saved and restored around each clipped op, so one op's clip never carries over to the
        // next.
        if (!overlaps(op.rect, visible) || (op.clip && !overlaps(*op.clip, visible))) continue;
        if (op.kind == Kind::Picture && shows && !shows(op.text, op.rect)) continue;
        if (op.clip) {
            painter.save();
            painter.clipRect(*op.clip);
        }
        draw(painter, op);
        if (op.clip) painter.restore();
    }
}

void PageDrawing::draw(Painter& painter, const Op& op) const
{
    switch (op.kind) {
    case Kind::Text:
        // The layout is made on the first replay that draws this text and kept in the op, which is
        // mutable so replay can stay const; later frames reuse it.
        if (!op.layout)
            op.layout = std::make_unique<TextLayout>(op.text, op.font, op.rect.size(), 0, TextAlignment::Left);
        painter.drawTextLayout(*op.layout, op.text, op.color, op.rect);
        break;
    case Kind::Fill: painter.fillRect(op.rect, op.color); break;
    case Kind::FillPath: painter.fillPath(op.path, op.color); break;
    case Kind::StrokePath: painter.strokePath(op.path, op.stroke); break;
    case Kind::Picture: painter.drawImage(op.text, op.rect); break;
    }
}

}  // namespace platform
