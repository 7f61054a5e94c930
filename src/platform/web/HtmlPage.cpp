#include "platform/web/HtmlPage.h"

#include "platform/gfx/Bundle.h"
#include "platform/gfx/Painter.h"
#include "platform/web/EngineParse.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/PageContainer.h"
#include "platform/web/PageDrawing.h"
#include "platform/web/PagePictures.h"

#include <litehtml.h>
#include <litehtml/el_before_after.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>

namespace platform {

namespace {

// The parsed default stylesheet, shared by every page (parsed on first use, on the run loop).
litehtml::context& sharedContext()
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(HtmlPage::defaultStylesheet().c_str());
        return made;
    }();
    return *context;
}

bool isBlockDisplay(litehtml::style_display display)
{
    switch (display) {
    case litehtml::display_block:
    case litehtml::display_list_item:
    case litehtml::display_table:
    case litehtml::display_table_caption:
    case litehtml::display_table_row:
        return true;
    default:
        return false;
    }
}

// Whether tables (by the page's tags or its styles) nest deeper than the engine lays out in
// reasonable time: it lays a table out again for each table around it.
bool tablesNestTooDeep(const litehtml::element::ptr& root)
{
    struct Visit {
        litehtml::element::ptr element;
        int tables;   // tables around it
    };
    std::vector<Visit> pending{{root, 0}};
    while (!pending.empty()) {
        const Visit visit = std::move(pending.back());
        pending.pop_back();
        if (!visit.element) continue;
        const auto display = visit.element->get_display();
        const bool table = display == litehtml::display_table || display == litehtml::display_inline_table;
        const int tables = visit.tables + (table ? 1 : 0);
        if (tables > HtmlPage::kMostNestedTables) return true;
        for (size_t i = 0; i < visit.element->get_children_count(); ++i)
            pending.push_back({visit.element->get_child(static_cast<int>(i)), tables});
    }
    return false;
}

// Where `what` (lower case) next occurs in the text from `from` on, in any case.
size_t findNoCase(std::string_view text, std::string_view what, size_t from)
{
    const auto at = std::search(text.begin() + std::ptrdiff_t(std::min(from, text.size())), text.end(), what.begin(),
                                what.end(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return at == text.end() ? std::string_view::npos : size_t(at - text.begin());
}

// The style work (per element) of the page's style blocks, as the engine reads them: raw text up
// to the next end tag of a style.
size_t styleBlocksWork(std::string_view html, const HtmlBounds::StyleRoom& shape)
{
    size_t work = 0;
    for (size_t at = findNoCase(html, "<style", 0); at != std::string_view::npos; at = findNoCase(html, "<style", at)) {
        const size_t open = html.find('>', at);
        if (open == std::string_view::npos) break;
        const size_t close = findNoCase(html, "</style", open);
        work += HtmlBounds::styleWork(html.substr(open + 1, (close == std::string_view::npos ? html.size() : close) - open - 1), shape);
        at = close;
    }
    return work;
}

// The style work the engine took on for the document's sheets (HtmlBounds' units): its
// elements × the work per element of the sheets it got.
size_t styleWorkOf(const litehtml::element::ptr& root, size_t sheetsWork)
{
    size_t elements = 0;
    std::vector<litehtml::element::ptr> pending{root};
    while (!pending.empty()) {
        const litehtml::element::ptr element = std::move(pending.back());
        pending.pop_back();
        // Only tags take the sheets; the engine's own ::before and ::after take the rules their
        // element matched, counted there.
        if (!element || !dynamic_cast<litehtml::html_tag*>(element.get()) ||
            dynamic_cast<litehtml::el_before_after_base*>(element.get()))
            continue;
        ++elements;
        for (size_t i = 0; i < element->get_children_count(); ++i)
            pending.push_back(element->get_child(static_cast<int>(i)));
    }
    return elements * sheetsWork;
}

}  // namespace

// Named, not anonymous: HtmlPage::Impl, declared in the header, holds these.
namespace page_text {

// A piece of the page's text, or a picture, and the element that shows it.
struct Leaf {
    litehtml::element::ptr element;
    size_t start = 0, end = 0;
};

// Walks the tree in document order, writing the shown text and its leaves.
class TextCollector {
public:
    std::string text;
    std::vector<Leaf> leaves;

    void collect(const litehtml::element::ptr& element)
    {
        if (!element || element->is_comment() || element->get_display() == litehtml::display_none) return;
        if (element->is_break()) {
            newLine();
            return;
        }
        const char* tag = element->get_tagName();
        if (tag && std::strcmp(tag, "img") == 0) {
            leaves.push_back({element, text.size(), text.size()});
            return;
        }
        if (element->get_children_count() == 0 && dynamic_cast<litehtml::el_text*>(element.get())) {
            word(element);
            return;
        }
        const bool block = isBlockDisplay(element->get_display());
        if (block) newLine();
        for (size_t i = 0; i < element->get_children_count(); ++i) collect(element->get_child(static_cast<int>(i)));
        if (block) newLine();
    }

    void finish()
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    }

private:
    bool spacePending_ = false;

    void word(const litehtml::element::ptr& element)
    {
        if (element->is_white_space()) {
            spacePending_ = true;
            return;
        }
        litehtml::tstring piece;
        element->get_text(piece);
        if (piece.empty()) return;
        if (spacePending_ && !text.empty() && text.back() != '\n') text += ' ';
        spacePending_ = false;
        leaves.push_back({element, text.size(), text.size() + piece.size()});
        text += piece;
    }

    void newLine()
    {
        spacePending_ = false;
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
};

}  // namespace page_text

namespace {

Rect placementOf(const litehtml::element::ptr& element)
{
    const litehtml::position p = element->get_placement();
    return Rect(p.x, p.y, p.width, p.height);
}

Rect unite(const Rect& a, const Rect& b)
{
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rect(x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y);
}

}  // namespace

struct HtmlPage::Impl {
    std::string html;   // within the limits, as the engine got it
    Stylesheets stylesheets;
    std::shared_ptr<PagePictures> pictures;
    PageContainer container;
    litehtml::document::ptr document;
    // The shown text and its leaves, collected when first asked for (taps and searches want
    // them; showing a page does not).
    bool collected = false;
    std::string text;
    std::vector<page_text::Leaf> leaves;
    Size size;
    // What the page draws as laid out now, recorded when it first draws.
    std::unique_ptr<PageDrawing> drawing;

    bool failed = false;
    HtmlBounds::StyleRoom styleRoom;   // for the linked sheets, at the start
    size_t styleWork = 0;

    Impl(std::string address, Stylesheets sheets, std::shared_ptr<PagePictures> pics)
        : stylesheets(std::move(sheets)), pictures(std::move(pics)),
          container(std::move(address), stylesheets, *pictures)
    {
    }

    // Runs one call into the engine. The engine throws on some malformed pages (a broken media
    // query, for one); such a page is dropped whole, as an unreadable page is, and nothing
    // half-built of it is ever drawn or read.
    template <typename Call>
    void guarded(Call call)
    {
        if (failed) return;
        try {
            call();
        } catch (...) {
            fail();
        }
    }

    void fail()
    {
        failed = true;
        leaves.clear();
        text.clear();
        drawing.reset();
        size = {};
        try {
            document.reset();
        } catch (...) {
        }
    }

    void record()
    {
        if (drawing || !document) return;
        // The whole page, once per layout.
        constexpr int kFar = 1 << 28;
        const litehtml::position everything(-kFar, -kFar, 2 * kFar, 2 * kFar);
        auto made = std::make_unique<PageDrawing>();
        container.beginDrawing(*made);
        guarded([&] { document->draw(reinterpret_cast<litehtml::uint_ptr>(made.get()), 0, 0, &everything); });
        container.endDrawing();
        if (!failed) drawing = std::move(made);
    }

    void collect()
    {
        if (collected) return;
        collected = true;
        page_text::TextCollector collector;
        guarded([&] {
            if (document) collector.collect(document->root());
        });
        if (failed) return;
        collector.finish();
        text = std::move(collector.text);
        leaves = std::move(collector.leaves);
    }
};

HtmlPage::HtmlPage(const std::string& html, std::string address, Stylesheets stylesheets,
                   std::shared_ptr<PagePictures> pictures)
    : HtmlPage(Source{html, std::move(address), std::move(stylesheets), std::move(pictures)})
{
}

HtmlPage::HtmlPage(Source source)
    : impl_(std::make_unique<Impl>(std::move(source.address), std::move(source.stylesheets), std::move(source.pictures)))
{
    impl_->html = std::move(source.html);
    // The engine gets the page within the limits it can bear; when the page came within them,
    // the check's parse of it too.
    std::optional<HtmlBounds::Checked> checked;
    if (!source.withinBounds) {
        checked.emplace(impl_->html);
        if (!checked->readable()) {
            impl_->html.clear();
            impl_->fail();
            return;
        }
        if (!checked->asItCame()) impl_->html = std::string(checked->html());
    }
    impl_->styleRoom = checked                ? checked->styleRoom()
                       : source.styleRoom.work != 0 ? source.styleRoom
                                               : HtmlBounds::styleRoom(impl_->html);
    impl_->container.setStyleRoom(impl_->styleRoom);
    const EngineParse parsed(impl_->html, checked ? checked->parse() : nullptr);
    impl_->guarded([&] {
        impl_->document = litehtml::document::createFromUTF8(impl_->html.c_str(), &impl_->container, &sharedContext());
        if (!impl_->document) return;
        if (tablesNestTooDeep(impl_->document->root())) return impl_->fail();
        impl_->styleWork = styleWorkOf(impl_->document->root(),
                                       styleBlocksWork(impl_->html, impl_->styleRoom) + impl_->container.importedStyleWork());
    });
}

HtmlPage::~HtmlPage()
{
    // The document calls its container while it goes.
    impl_->leaves.clear();
    try {
        impl_->document.reset();
    } catch (...) {
    }
}

std::string HtmlPage::defaultStylesheet()
{
    return Bundle::readText("default", "css", "web").value_or("");
}

void HtmlPage::prepareEngine() { (void)sharedContext(); }

HtmlPage::Source HtmlPage::source() const
{
    return Source{impl_->html, impl_->container.pageAddress(), impl_->stylesheets, impl_->pictures, true,
                  impl_->styleRoom};
}

bool HtmlPage::failed() const { return impl_->failed; }

size_t HtmlPage::styleWork() const { return impl_->styleWork; }

const std::string& HtmlPage::address() const { return impl_->container.pageAddress(); }

const std::vector<std::string>& HtmlPage::missingStylesheets() const { return impl_->container.missingStylesheets(); }

PagePictures& HtmlPage::pictures() const { return *impl_->pictures; }

void HtmlPage::layout(Size viewport)
{
    impl_->container.setViewport(viewport);
    if (!impl_->document) return;
    impl_->drawing.reset();
    impl_->guarded([&] {
        if (impl_->document->media_changed() && tablesNestTooDeep(impl_->document->root())) return impl_->fail();
        const int width = std::max(1, static_cast<int>(viewport.width));
        impl_->document->render(width);
        impl_->size = {double(std::max(width, impl_->document->width())), double(impl_->document->height())};
    });
}

Size HtmlPage::contentSize() const { return impl_->size; }

void HtmlPage::draw(Painter& painter, const Rect& visible)
{
    impl_->record();
    // A picture whose place the page gave it before it came shows once it is in, and while the
    // page's pixels to decode last.
    PagePictures& pictures = *impl_->pictures;
    const double pixelsPerPoint = painter.pixelsPerPoint();
    auto shows = [&](const std::string& address, const Rect& rect) {
        return pictures.sizeOf(address) &&
               pictures.mayDecode(address, static_cast<int>(std::ceil(rect.width * pixelsPerPoint)),
                                  static_cast<int>(std::ceil(rect.height * pixelsPerPoint)));
    };
    if (impl_->drawing) impl_->drawing->replay(painter, visible, shows);
}

void HtmlPage::prepareToShow()
{
    impl_->record();
    impl_->collect();
}

const std::string& HtmlPage::text() const
{
    impl_->collect();
    return impl_->text;
}

std::optional<Rect> HtmlPage::rectOfText(std::string_view wanted) const
{
    impl_->collect();
    const size_t at = impl_->text.find(wanted);
    if (wanted.empty() || at == std::string::npos) return std::nullopt;
    const size_t end = at + wanted.size();
    std::optional<Rect> found;
    for (const page_text::Leaf& leaf : impl_->leaves) {
        if (leaf.end <= at || leaf.start >= end || leaf.start == leaf.end) continue;
        const Rect box = placementOf(leaf.element);
        if (!found)
            found = box;
        else if (box.y == found->y)
            found = unite(*found, box);
    }
    return found;
}

std::string HtmlPage::linkAt(Point point) const
{
    impl_->collect();
    for (const page_text::Leaf& leaf : impl_->leaves) {
        if (!placementOf(leaf.element).contains(point)) continue;
        for (auto element = leaf.element; element; element = element->parent()) {
            const char* tag = element->get_tagName();
            const char* href = element->get_attr("href");
            if (tag && std::strcmp(tag, "a") == 0 && href) return impl_->container.resolve(href);
        }
    }
    return {};
}

}  // namespace platform
