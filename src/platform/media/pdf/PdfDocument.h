#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/OffscreenPicture.h"
#include "platform/gfx/PixelImage.h"
#include "platform/media/pdf/PdfLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A PDF file's pages: how many, their sizes in points, each drawn as a picture, and its links.
// The PDF library runs in a worker process (PdfWorker) under limits the system enforces: the
// document keeps one worker, which opened the file, and asks it for each page one request at a
// time, from the opener's thread, the document's own queue (renderAsync) or a synchronous call.
// A worker that fails a page (it died, went past its memory, CPU or wall-clock limit, or
// answered outside the protocol) makes that page a failed one (a null picture), and the next
// request starts a fresh worker. When the document goes, the request under way ends at once.
// The page on screen and the moment of the last opening are kept per file in the data folder,
// so that the file opens again at its page.
class PdfDocument {
public:
    // The most pixels one page may be drawn into, whole or as the tiles a view keeps of it:
    // 8 megapixels (32 MB), several times a page fitted into any screen. A page of a few points
    // by thousands drawn at a screen's width would otherwise take gigabytes.
    static constexpr long long kMaxPagePixels = 8'000'000;

    // The most pages a document may have. Opening measures every page and a preview lays them
    // all out: a file of a few kilobytes whose page tree lists a node many times has millions.
    // A textbook of several hundred pages fits several times over.
    static constexpr int kMaxPages = 2000;

    ~PdfDocument();

    // Null when the file cannot be read as a PDF (missing, another type, damaged, locked), has
    // no pages (no page tree, or one that counts none) or fewer than its page tree counts, its
    // pages are more than kMaxPages or come from a page tree that lists a node twice, or its
    // objects nest values deeper than any real file; and when the worker fails the opening.
    static std::unique_ptr<PdfDocument> open(const std::string& path);
    // open on a background thread; `done` gets the document (or null) on the run loop.
    static void openAsync(const std::string& path, std::function<void(std::shared_ptr<PdfDocument>)> done);

    // Whether a document is still being opened or drawn off the run loop (openAsync,
    // renderAsync, renderTileAsync) with its `done` still to run.
    static bool workingOffLoop();

    const std::string& path() const;
    int pageCount() const;
    // The page's size in points (zero for an index outside the document).
    Size pageSize(int index) const;
    // The page drawn on white, `width` pixels wide and as high as its proportions make it; an
    // empty picture for an index outside the document or a width below one.
    PixelImageRef renderPage(int index, int width) const;
    // The page drawn on white scaled to the pixel size (uniformly when either side is zero or
    // below: that side follows the proportions), with the renderer's anti-aliasing; null for
    // an index outside the document or no size, and for a page the worker fails. A size over
    // kMaxPagePixels is drawn smaller, in the same proportions, to fit it. Null too, without
    // asking the worker, for a page that saves graphics states deeper than any real page
    // (PdfPageContent).
    OffscreenPictureRef renderPicture(int index, int pixelWidth, int pixelHeight) const;
    // renderPicture on the document's serial queue; `done` runs on the run loop afterwards.
    void renderAsync(int index, int pixelWidth, int pixelHeight,
                     std::function<void(OffscreenPictureRef)> done) const;
    // Part of the page drawn as renderPicture draws it at `pixelsPerPoint`: `area` is in the
    // pixels of the whole page at that scale from its top left, and is cut to the page. Null
    // for an index outside the document, an area off the page, or a scale at which the whole
    // page would be over kMaxPagePixels, and for a page renderPicture does not draw.
    OffscreenPictureRef renderTile(int index, double pixelsPerPoint, Rect area) const;
    // The scale, at most the one given, at which the whole page is within kMaxPagePixels (zero
    // for an index outside the document).
    double scaleWithinCap(int index, double pixelsPerPoint) const;
    // renderTile on the document's serial queue; `done` runs on the run loop afterwards.
    void renderTileAsync(int index, double pixelsPerPoint, Rect area,
                         std::function<void(OffscreenPictureRef)> done) const;
    // The page's links in the order the file lists them (none outside the document, nor on a
    // page the worker fails). A page drawn by renderAsync has them at hand already.
    std::vector<PdfLink> pageLinks(int index) const;

    // 1-based page last shown (1 for a file never opened before).
    int pageNumber() const;
    void setPageNumber(int page);
    // Wall-clock seconds of the last opening (0 when never).
    double lastOpen() const;
    void setLastOpen(double wallSeconds);
    // Writes the page number and last opening for the file. Also done when the document goes.
    void archive() const;

private:
    struct Impl;
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    // Whether the page's content asks the renderer to keep no more than it can (read once a page).
    bool contentDrawable(int index) const;
    void onQueue(std::function<OffscreenPictureRef()> render,
                 std::function<void(OffscreenPictureRef)> done) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
