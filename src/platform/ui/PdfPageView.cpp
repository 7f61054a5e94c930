/*
 * draw finds the visible part of the page and the tile range it covers at the current scale. Tiles
 * it does not yet hold are asked for through requestTile, which marks them as pending. The render
 * callback stores each finished tile and asks for a redraw. A generation counter makes renders
 * started at an older scale land nowhere, and dropTilesOutside trims the finished tiles that are
 * out of view once the page is over the pixel cap.
 */
#include "platform/ui/PdfPageView.h"

#include "platform/media/pdf/PdfDocument.h"
#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform {

PdfPageView::PdfPageView(Rect frame, std::shared_ptr<const PdfDocument> document, int index)
    : View(frame), document_(std::move(document)), index_(index)
{
    setBackgroundColor(Color::white());
}

const ClassInfo& PdfPageView::classInfo()
{
    static const ClassInfo info("PdfPageView", &View::classInfo());
    return info;
}

bool PdfPageView::isRendered() const
{
    // A tile that rendered to an empty picture is kept only so it is not asked for again; it does
    // not count as drawn.
    return std::any_of(tiles_.begin(), tiles_.end(),
                       [](const auto& tile) { return tile.second && !tile.second->isEmpty(); });
}

size_t PdfPageView::tilesOnTheWay() const
{
    return static_cast<size_t>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const auto& tile) { return tile.second == nullptr; }));
}

long long PdfPageView::keptPixels() const
{
    long long pixels = 0;
    for (const auto& [key, picture] : tiles_)
        pixels += picture ? static_cast<long long>(picture->width()) * picture->height()
                          : static_cast<long long>(kTileSize) * kTileSize;
    return pixels;
}

// The part of the view its superview (the scroll view of pages) shows, in the view's points.
Rect PdfPageView::visiblePart() const
{
    Rect seen = bounds();
    if (const View* parent = superview()) {
        const Rect shown = parent->bounds(), f = frame();
        const double left = std::max(shown.x, f.x), top = std::max(shown.y, f.y);
        const double right = std::min(shown.maxX(), f.maxX()), bottom = std::min(shown.maxY(), f.maxY());
        // The overlap of the parent's bounds and this frame, moved into this view's coordinates.
        // Example: a parent showing y 0 to 600 over a frame at y 400 to 1400 sees y 0 to 200 of
        // the view.
        seen = Rect{left - f.x, top - f.y, right - left, bottom - top};
    }
    return seen;
}

void PdfPageView::draw(Painter& painter, Rect)
{
    const Rect seen = visiblePart();
    const Size page = document_ ? document_->pageSize(index_) : Size{};
    if (seen.isEmpty() || page.width <= 0 || width() <= 0) return;
    // The page's pixels at the screen's scale, or fewer when that would be over the cap (a page
    // of extreme proportions then shows coarser); `scale` is pixels a point of this view.
    const double pixelsPerPoint =
        document_->scaleWithinCap(index_, width() * painter.pixelsPerPoint() / page.width);
    // Turns page pixels per page point into pixels per view point. Example: a 612-point page in a
    // 306-point view on a 2× screen gives 1 pixel per page point (if under the cap) and a scale of
    // 2.
    const double scale = pixelsPerPoint * page.width / width();
    if (pixelsPerPoint != pagePixelsPerPoint_) {
        tiles_.clear();
        // Dropping every tile and bumping the generation makes renders still running at the old
        // scale discard their results.
        ++generation_;
        pagePixelsPerPoint_ = pixelsPerPoint;
    }
    const TileKey first{static_cast<int>(std::floor(seen.y * scale / kTileSize)),
                        static_cast<int>(std::floor(seen.x * scale / kTileSize))};
    // Example: seen y 0 to 600 at scale 2 covers 1200 pixels, so rows 0 to ceil(1200 / 512) - 1 =
    // 2.
    const TileKey last{static_cast<int>(std::ceil(seen.maxY() * scale / kTileSize)) - 1,
                       static_cast<int>(std::ceil(seen.maxX() * scale / kTileSize)) - 1};
    // A tile's side in view points: 256 at scale 2.
    const double side = kTileSize / scale;
    for (int row = first.first; row <= last.first; ++row) {
        for (int column = first.second; column <= last.second; ++column) {
            auto found = tiles_.find({row, column});
            if (found == tiles_.end()) {
                requestTile({row, column}, pixelsPerPoint);
            } else if (const OffscreenPictureRef& tile = found->second; tile && !tile->isEmpty()) {
                // Drawn at the picture's own size, so a tile cut short at the page's edge is not
                // stretched.
                painter.drawPicture(*tile,
                                    Rect{column * side, row * side, tile->width() / scale, tile->height() / scale});
            }
        }
    }
    dropTilesOutside(first, last);
}

void PdfPageView::requestTile(TileKey key, double pixelsPerPoint)
{
    // The null entry marks the tile as pending and stops draw from asking for it again.
    tiles_.emplace(key, nullptr);
    const Rect area{static_cast<double>(key.second) * kTileSize, static_cast<double>(key.first) * kTileSize, kTileSize,
                    kTileSize};
    std::weak_ptr<Responder> weak = weak_from_this();
    const unsigned generation = generation_;
    document_->renderTileAsync(index_, pixelsPerPoint, area, [weak, this, key, generation](OffscreenPictureRef tile) {
        // The result is dropped if the view is gone, the scale has changed or the entry has been
        // removed since.
        if (!weak.lock() || generation != generation_) return;
        auto found = tiles_.find(key);
        if (found == tiles_.end()) return;
        // One that does not draw is kept empty, so it is not asked for again.
        found->second = tile ? std::move(tile) : std::make_shared<OffscreenPicture>(0, 0);
        setNeedsDisplay();
    });
}

// Past the cap, the tiles out of view go (those still on the way stay: their place is kept).
void PdfPageView::dropTilesOutside(TileKey first, TileKey last)
{
    // While under the cap nothing goes. Over it, only finished tiles outside the current range are
    // erased, so tiles in view and pending ones stay even if the total remains above the cap.
    if (keptPixels() <= PdfDocument::kMaxPagePixels) return;
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        const auto [row, column] = it->first;
        const bool inView = row >= first.first && row <= last.first && column >= first.second && column <= last.second;
        it = it->second && !inView ? tiles_.erase(it) : std::next(it);
    }
}

}  // namespace platform
