#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/PageStylesheet.h"

#include <litehtml.h>

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class PageDrawing;
class PagePictures;

// What the HTML engine asks of its host, for one page: fonts measured by the text measurer
// (1 CSS px = 1 point), pictures through the page's pictures, stylesheets from those already
// fetched (the engine asks for them while it parses, so they are fetched before), drawing on a
// page drawing (recorded once, replayed for each frame). Neighbouring words of one look on one
// line are drawn as one run.
class PageContainer : public litehtml::document_container {
public:
    PageContainer(std::string pageAddress, const std::map<std::string, PageStylesheet>& stylesheets,
                  PagePictures& pictures);

    void setViewport(Size size) { viewport_ = size; }
    // The style work (per element) the page's linked sheets may take together
    // (HtmlBounds::styleRoom).
    void setStyleRoom(const HtmlBounds::StyleRoom& room) { styleRoom_ = room; }
    // The style work (per element) of the linked sheets the engine got.
    size_t importedStyleWork() const { return importedStyleWork_; }
    const std::string& pageAddress() const { return page_; }
    // The address relative ones resolve against: the page's, or its <base>.
    const std::string& baseAddress() const { return base_; }
    std::string resolve(const char* reference, const char* baseurl = nullptr) const;
    // Stylesheets the page linked that are not fetched yet.
    const std::vector<std::string>& missingStylesheets() const { return missing_; }
    // Records what the engine draws into the drawing until endDrawing().
    void beginDrawing(PageDrawing& drawing) { drawing_ = &drawing; }
    void endDrawing();

    // ---- litehtml::document_container ----
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const char* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const char* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redraw_on_ready) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const char*) override {}
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const char*)>& on_word,
                    const std::function<void(const char*)>& on_space) override;

private:
    struct PageFont {
        Font font;
        unsigned decoration = 0;
        double ascent = 0, xHeight = 0;
        int spaceWidth = 0;
        std::unordered_map<std::string, int> widths;
    };
    // Words waiting to be drawn as one run.
    struct Run {
        size_t font = 0;
        Color color;
        int top = 0, height = 0, left = 0, right = 0;
        std::string text;
    };

    void flushRun();
    void drawPicture(PageDrawing& drawing, const std::string& address, const litehtml::background_paint& bg);
    PageFont& fontOf(litehtml::uint_ptr handle) { return fonts_[handle - 1]; }

    std::string page_;
    std::string base_;
    const std::map<std::string, PageStylesheet>& stylesheets_;
    PagePictures& pictures_;
    std::vector<std::string> missing_;
    std::unordered_set<std::string> imported_;
    // Addresses resolved so far, by the base, the element's base and the reference.
    mutable std::unordered_map<std::string, std::string> resolved_;
    std::vector<PageFont> fonts_;
    Size viewport_;
    HtmlBounds::StyleRoom styleRoom_;
    size_t importedStyleWork_ = 0;
    PageDrawing* drawing_ = nullptr;
    Run run_;
};

}  // namespace platform
