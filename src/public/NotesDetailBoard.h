#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalWebView;
}

// One school notice's page, as the school server shows it, in a web view.
class NotesDetailBoard : public BaseBoard {
public:
    static constexpr const char* kPagePath = "app/article/get_article_detail.action";

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setStrId(std::string id) { strId_ = std::move(id); }
    const std::string& strId() const { return strId_; }
    // The page's address: the id percent-encoded, so that whatever the server put in it stays
    // the one query value.
    std::string pageAddress() const;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    platform::SignalWebView* webView() const { return webView_.get(); }

private:
    std::string strId_;
    std::shared_ptr<platform::SignalWebView> webView_;
};
