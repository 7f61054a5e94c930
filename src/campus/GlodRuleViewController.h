#pragma once

#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class WebView;
}

// The school server's page on how gold is earned, for a user with or without a club. The page
// is the server's; a page that does not load leaves the view empty.
class GlodRuleViewController : public platform::ViewController {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kRulesPath = "app/integral/integral_rules.action";

    // The `hasPub` of the user's gold summary; none when the summary has not come.
    void setHasPub(platform::Value hasPub) { hasPub_ = std::move(hasPub); }
    const platform::Value& hasPub() const { return hasPub_; }

    platform::WebView* glodWebView() const { return glodWebView_.get(); }

    // The page's address for the school's base address and the club flag.
    static std::string rulesAddress(const std::string& schoolServiceURL, const platform::Value& hasPub);

protected:
    void viewDidLoad() override;

private:
    void loadWebView();

    std::shared_ptr<platform::WebView> glodWebView_;
    platform::Value hasPub_;
};
