#pragma once

#include "FuzzEnvironment.h"

#include "platform/net/WebImageCache.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PagePictures.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// One page through the HTML engine as the web view takes it: parsed with its stylesheets, laid
// out at a phone's width and a wider one, drawn whole, read as text and asked for links and
// text places. Pictures are asked of a cache of the run's own that is gone before the loop
// turns again, so no fetch ever starts.
class WebPageRun {
public:
    static constexpr const char* kAddress = "http://127.0.0.1:9/pages/fuzz.html";
    static constexpr const char* kStylesheetAddress = "http://127.0.0.1:9/pages/fuzz.css";

    static void run(const std::string& html, const platform::HtmlPage::Stylesheets& stylesheets)
    {
        {
            platform::WebImageCache cache(FuzzEnvironment::shared().folder() + "/pictures");
            auto pictures = std::make_shared<platform::PagePictures>(cache);
            platform::HtmlPage page(html, kAddress, stylesheets, pictures);
            (void)page.missingStylesheets();
            for (double width : {320.0, 1024.0}) {
                page.layout({width, 568});
                platform::Size size = page.contentSize();
                if (!std::isfinite(size.width) || !std::isfinite(size.height)) std::abort();
                platform::RecordingPainter painter;
                page.draw(painter, {0, 0, size.width, size.height});
                for (double y : {0.0, 10.0, size.height / 2}) (void)page.linkAt({width / 3, y});
            }
            const std::string& text = page.text();
            if (!text.empty()) (void)page.rectOfText(text.substr(0, std::min<size_t>(text.size(), 8)));
        }
        FuzzEnvironment::resetLoop();
    }
};
