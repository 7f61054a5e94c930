#pragma once

#include "platform/gfx/OffscreenPicture.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <utility>

namespace platform {

class PdfDocument;

// One page of a PDF, as wide as the view. Only the part in view is drawn: in tiles at the
// screen's scale (coarser for a page that would be over the document's pixel cap whole), each
// drawn on the document's queue the first time it comes into view (white until then) and kept
// while the page's tiles stay within that cap, those out of view going first. A page of any
// proportions costs only what the screen shows of it.
class PdfPageView : public View {
public:
    // A tile's side in device pixels.
    static constexpr int kTileSize = 512;

    PdfPageView(Rect frame, std::shared_ptr<const PdfDocument> document, int index);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    int pageIndex() const { return index_; }
    // Some of the page is drawn and kept.
    bool isRendered() const;
    // The tiles kept and their pixels, drawn or on the way; those still on the way.
    size_t tileCount() const { return tiles_.size(); }
    long long keptPixels() const;
    size_t tilesOnTheWay() const;
    void draw(Painter& painter, Rect dirty) override;

private:
    using TileKey = std::pair<int, int>;   // row, column

    std::shared_ptr<const PdfDocument> document_;
    int index_;
    // Device pixels per page point the tiles are drawn at; a new scale starts afresh.
    double pagePixelsPerPoint_ = 0;
    unsigned generation_ = 0;
    std::map<TileKey, OffscreenPictureRef> tiles_;   // null: on the way

    Rect visiblePart() const;
    void requestTile(TileKey key, double pixelsPerPoint);
    void dropTilesOutside(TileKey first, TileKey last);
};

}  // namespace platform
