/*
 * Checks the screen that shows the gold rules: the address it loads must carry userType=2 and the
 * hasPub value it was given, percent-encoded, and a refused page must leave an empty view with a
 * working back button. Each case opens a new screen over the harness's first screen and waits for
 * exactly one new request to the rules path.
 */
#include "campus/GoldHarness.h"

#include "campus/GlodRuleViewController.h"
#include "platform/ui/WebView.h"

using namespace platform;

namespace {

constexpr const char* kRules = GlodRuleViewController::kRulesPath;

class GlodRuleViewControllerTest : public GoldHarness {
protected:
    void open(Value hasPub)
    {
        // Counting the earlier requests lets each loop case wait for its own new one, because the
        // request log keeps every case's requests.
        size_t before = requestsTo(kRules).size();
        stack_->popToFirst(false);
        rules_ = make<GlodRuleViewController>();
        rules_->setHasPub(std::move(hasPub));
        push(rules_);
        ASSERT_TRUE(waitForRequestsTo(kRules, before + 1));
        pumpFor();
    }

    std::shared_ptr<GlodRuleViewController> rules_;
};

TEST_F(GlodRuleViewControllerTest, TheAddressCarriesTheClubFlagEncoded)
{
    struct Case {
        Value hasPub;
        const char* query;
    };
    // An absent value is written as (null). A value holding &, = and # is escaped, so it can
    // neither add a field nor end the query, and the last case still yields exactly two query
    // fields.
    const Case cases[] = {
        {Value("0"), "userType=2&hasPub=0"},
        {Value(1), "userType=2&hasPub=1"},
        {Value(), "userType=2&hasPub=(null)"},
        {Value("1&userType=3#x"), "userType=2&hasPub=1%26userType%3D3%23x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        open(c.hasPub);
        EXPECT_EQ(rules_->title(), "金币规则");
        std::string address = GlodRuleViewController::rulesAddress("http://s/", c.hasPub);
        EXPECT_TRUE(address.starts_with(std::string("http://s/").append(kRules).append("?"))) << address;
        EXPECT_TRUE(address.ends_with(c.query)) << address;
        auto sent = requestsTo(kRules).back();
        EXPECT_EQ(sent.query, c.query);
        EXPECT_EQ(sent.queryFields.size(), 2u);
    }
    EXPECT_EQ(rules_->glodWebView()->frame(), (Rect{0, 0, MainScreen::width(), MainScreen::height() - 64}));
    EXPECT_NE(rules_->glodWebView()->displayText().find("金币规则"), std::string::npos);
}

TEST_F(GlodRuleViewControllerTest, ARefusedPageLeavesTheViewEmptyAndBackStillPops)
{
    // A 500 for the rules page must leave the web view's text empty, with no tip or alert.
    replyStatus(kRules, 500);
    open(Value("1"));
    EXPECT_EQ(rules_->glodWebView()->displayText(), "");
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(shownAlert(), nullptr);
    const auto& back = rules_->navigationItem().leftButton();
    ASSERT_TRUE(back && back->customView);
    tap(*back->customView);
    advance(1);
    EXPECT_EQ(visibleScreen(), first_.get());
}

}  // namespace
