#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/PageStylesheet.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PagePictures;
class Painter;

// One web page parsed by the HTML engine: laid out at a width (1 CSS px = 1 point, the media
// width being the viewport's), drawn on a Painter, read as text, and asked where a text lies
// and which link a point falls on. Scripts never run and their text never shows.
//
// The engine reads linked stylesheets while it parses, synchronously: the page takes the ones
// fetched so far and lists the others, so its loader fetches them and parses it again.
//
// The engine gets the page within HtmlBounds' limits. A page is used by one thread at a time:
// it may be made and laid out off the run loop, then handed to it.
class HtmlPage {
public:
    using Stylesheets = std::map<std::string, PageStylesheet>;   // absolute address -> sheet

    // Tables nested deeper than this, made so by the page's styles (its tags are held to
    // HtmlBounds::kMostTableDepth), make the page unreadable: the engine lays a table out
    // again for each table around it.
    static constexpr int kMostNestedTables = 5;

    // What a page is made of, to make it again (laid out at another width).
    struct Source {
        std::string html;      // UTF-8
        std::string address;   // the page's final address
        Stylesheets stylesheets;
        std::shared_ptr<PagePictures> pictures;
        // The html is known to be within HtmlBounds' limits (a page's own source is): the page
        // made of it hands it to the engine unchecked.
        bool withinBounds = false;
        // With withinBounds: the style work (per element) its linked sheets may take, as the check
        // of the page found it, with its shape (work 0: HtmlBounds::styleRoom finds it).
        HtmlBounds::StyleRoom styleRoom = {};
    };

    // html in UTF-8; address: the page's final address, relative ones resolve against it (or
    // against its <base>).
    HtmlPage(const std::string& html, std::string address, Stylesheets stylesheets,
             std::shared_ptr<PagePictures> pictures);
    explicit HtmlPage(Source source);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // The default stylesheet of every page (ours: the engine ships none).
    static std::string defaultStylesheet();
    // Reads the default stylesheet into the engine unless done before: the first page made
    // off the run loop then finds it read.
    static void prepareEngine();

    // The page as given (its HTML within the limits, and marked so).
    Source source() const;
    // True once the engine could not read the page (it threw while parsing, laying out or
    // drawing it): the page then draws nothing, has no text and no links.
    bool failed() const;
    // The style work the engine took on for the page's sheets, in HtmlBounds' units (at most
    // 2 × HtmlBounds::kMostStyleWork): the elements of its document × the work per element of
    // the style blocks and linked sheets it got.
    size_t styleWork() const;

    const std::string& address() const;
    // Linked stylesheets not among those given (a failed one given as empty text is skipped).
    const std::vector<std::string>& missingStylesheets() const;
    PagePictures& pictures() const;

    // Lays the page out at the viewport's width; again after a picture's size arrives.
    void layout(Size viewport);
    Size contentSize() const;
    // Draws the part of the page within `visible` (page coordinates) with the painter's origin
    // at the page's top left.
    void draw(Painter& painter, const Rect& visible);
    // Records what the page draws and collects its text now, so that showing it and asking it
    // for its text walk the engine's elements no more (for a page laid out off the run loop).
    void prepareToShow();

    // The page's shown text in order: words of a line joined by spaces, blocks on lines of
    // their own.
    const std::string& text() const;
    // Where the first occurrence of the text lies (page coordinates; the part on its first
    // line), once laid out.
    std::optional<Rect> rectOfText(std::string_view text) const;
    // The absolute address of the link at the point (page coordinates), or empty.
    std::string linkAt(Point point) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
