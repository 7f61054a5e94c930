/*
 * Shows one notice's server page in a web view. The id must be set with setStrId before
 * CREATE_VIEWS. At that point pageAddress builds the address, which is loaded once into a web view
 * sized below the bars. Back pops the screen.
 */
#include "public/NotesDetailBoard.h"

#include "core/LoginStore.h"
#include "platform/net/HttpText.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalWebView.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& NotesDetailBoard::classInfo()
{
    static const ClassInfo info("NotesDetailBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &NotesDetailBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &NotesDetailBoard::handleUISignal_NaviBar),
                                });
    return info;
}

std::string NotesDetailBoard::pageAddress() const
{
    // Percent-encoding keeps an id such as "1&x=2" as one value, with its "&" and "=" escaped.
    return LoginStore::schoolServiceURL() + kPagePath + "?id=" + percentEncode(strId_);
}

void NotesDetailBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("详情");
        // 64 points are left for the bars above the web view.
        webView_ = make<SignalWebView>(Rect{0, 0, MainScreen::width(), MainScreen::height() - 64});
        // The page is loaded only here, so setting the id afterwards does not reload it.
        webView_->loadRequest(pageAddress());
        view()->addSubview(webView_);
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void NotesDetailBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // With no stack, the back button does nothing.
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}
