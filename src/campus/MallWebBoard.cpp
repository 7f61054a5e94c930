/*
 * Shows a mall web page under the common navigation bar with a back button. The address must be
 * set before CREATE_VIEWS, because loadWebView reads it only then, once.
 */
#include "campus/MallWebBoard.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebView.h"

using namespace platform;

const ClassInfo& MallWebBoard::classInfo()
{
    static const ClassInfo info("MallWebBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &MallWebBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &MallWebBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void MallWebBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        loadWebView();
    }
}

void MallWebBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // With no board stack, the back touch does nothing.
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void MallWebBoard::loadWebView()
{
    webView_ = make<WebView>(view()->bounds());
    // The web view fills the board's view and resizes along with it.
    webView_->setAutoresizingMask(FlexibleSize);
    view()->addSubview(webView_);
    webView_->loadRequest(address_);
}
