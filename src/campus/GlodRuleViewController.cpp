#include "campus/GlodRuleViewController.h"

#include "campus/NaviBackButton.h"
#include "core/LoginStore.h"
#include "platform/net/HttpText.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/WebView.h"

using namespace platform;

const ClassInfo& GlodRuleViewController::classInfo()
{
    static const ClassInfo info("GlodRuleViewController", &ViewController::classInfo());
    return info;
}

void GlodRuleViewController::viewDidLoad()
{
    // Laid out below the bars, where its table or page of the screen's height less the bars fits.
    setExtendsUnderBars(false);
    setTitle("金币规则");
    NaviBackButton::install(*this, NaviBackButton::Picture::Background);
    loadWebView();
}

// The flag is the server's text: encoded, so that it cannot add fields or a fragment. The rules
// are always asked for teachers, whichever ranking opened them.
std::string GlodRuleViewController::rulesAddress(const std::string& schoolServiceURL, const Value& hasPub)
{
    std::string flag = hasPub.isNothing() ? "(null)" : percentEncode(hasPub.toText());
    return schoolServiceURL + kRulesPath + "?userType=2&hasPub=" + flag;
}

void GlodRuleViewController::loadWebView()
{
    glodWebView_ = make<WebView>(Rect{0, 0, MainScreen::width(), MainScreen::height() - 64});
    glodWebView_->loadRequest(rulesAddress(LoginStore::schoolServiceURL(), hasPub_));
    view()->addSubview(glodWebView_);
}
