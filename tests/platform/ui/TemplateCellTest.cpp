/*
 * Checks that a TemplateCell builds its elements from the template named by its registered class
 * name, and that relayout puts them back at template positions. It also checks that templateQuery
 * selectors show, hide, select and set text on elements, and that a tap on an element button
 * reaches a host handler keyed by class and element. TemplateStyle's font, length and colour
 * parsing is checked last. moveLowElementsUp stands in for adjustments made after each relayout.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TemplateCell.h"
#include "platform/ui/TemplateQuery.h"
#include "platform/ui/TemplateStyle.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

class TestTabbar : public TemplateCell {
public:
    static const ClassInfo& classInfo()
    {
        // The registered name, not the C++ name, is what templateName reports, so it selects the
        // template used.
        static const ClassInfo info("AppTabbar_iPhone", &TemplateCell::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

// The handler below appends the signal's full name, so the test can check the declaring class and
// short name together.
std::string gTabSignals;

class TabHost : public ScreenBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    void handleUISignal_AppTabbar_iPhone_btn_tab1(UISignal& s) { gTabSignals += "tab1:" + s.name(); }
};

const ClassInfo& TabHost::classInfo()
{
    // The key is the template class name and the element id, without "#", joined by "_". This
    // matches signals that element buttons send.
    static const ClassInfo info(
        "TabHost", &ScreenBoard::classInfo(),
        {handler("AppTabbar_iPhone_btn_tab1", &TabHost::handleUISignal_AppTabbar_iPhone_btn_tab1)});
    return info;
}

// What the main screen does after each relayout of its bar.
void moveLowElementsUp(View& bar)
{
    // Any subview at y 40 or lower is moved up 50 points. Applying this twice without a relayout
    // between would move it twice.
    for (auto& v : bar.subviews()) {
        Rect f = v->frame();
        if (f.y >= 40) v->setFrame({f.x, f.y - 50, f.width, f.height});
    }
}

class TemplateCellTest : public UiTest {};

TEST_F(TemplateCellTest, BuildsElementsFromTheTemplateNamedAfterTheClass)
{
    auto bar = make<TestTabbar>();
    EXPECT_EQ(bar->templateName(), "AppTabbar_iPhone");
    for (int n = 0; n < 5; ++n)
        for (const char* kind : {"#btn_tab%d", "#img_tab%d", "#badge-bg%d", "#badge%d"}) {
            char id[32];
            // The kinds run for n = 0 to 4, making 20 ids from "#btn_tab0" to "#badge4".
            snprintf(id, sizeof id, kind, n);
            EXPECT_NE(bar->element(id), nullptr) << id;
        }
    EXPECT_NE(dynamic_cast<Button*>(bar->element("#btn_tab0")), nullptr);
    EXPECT_NE(dynamic_cast<Label*>(bar->element("#badge4")), nullptr);
}

TEST_F(TemplateCellTest, RelayoutRestoresTemplatePositionsSoMovesDoNotAddUp)
{
    auto bar = make<TestTabbar>();
    View* button = bar->element("#btn_tab2");
    for (int round = 0; round < 3; ++round) {
        templateQuery(*bar).RELAYOUT();
        moveLowElementsUp(*bar);
        // The expected y 0 is the template's y 50 less one move of 50. Round 1 would give -50 if
        // relayout kept the moved frame.
        EXPECT_EQ(button->frame(), (Rect{128, 0, 64, 50})) << "round " << round;
    }
}

TEST_F(TemplateCellTest, QueryShowsHidesSelectsAndSetsText)
{
    auto bar = make<TestTabbar>();
    // A comma in the selector matches both elements in one query.
    templateQuery(*bar, "#badge-bg1, #badge1").SHOW();
    templateQuery(*bar, "#badge1").TEXT("3");
    templateQuery(*bar, "#btn_tab1").SELECT();
    templateQuery(*bar, "#img_tab1").SHOW();
    EXPECT_FALSE(bar->element("#badge-bg1")->isHidden());
    EXPECT_EQ(bar->element("#badge1")->displayText(), "3");
    EXPECT_TRUE(dynamic_cast<Button*>(bar->element("#btn_tab1"))->isSelected());
    templateQuery(*bar, "#btn_tab1").UNSELECT();
    templateQuery(*bar, "#badge1").HIDE();
    EXPECT_FALSE(dynamic_cast<Button*>(bar->element("#btn_tab1"))->isSelected());
    EXPECT_TRUE(bar->element("#badge1")->isHidden());
    // A selector that matches nothing gives an empty query.
    EXPECT_EQ(templateQuery(*bar, "#nothing").count(), 0u);
}

TEST_F(TemplateCellTest, ElementButtonSignalReachesTemplateElementHandler)
{
    gTabSignals.clear();
    auto host = make<TabHost>();
    host->view()->setFrame(window->bounds());
    window->addSubview(host->view()->sharedView());
    auto bar = make<TestTabbar>();
    // The bar is the bottom 50 points of a 568-point screen.
    bar->setFrame({0, 519, 320, 50});
    host->view()->addSubview(bar);
    bar->relayout();
    moveLowElementsUp(*bar);
    // x 96 is the centre of the second 64-wide button (x 64–128). y 540 is bar-local y 21, inside
    // the buttons, which sit at local y 0–50 after the move.
    UserInput::tap({64 + 32, 540});
    EXPECT_EQ(gTabSignals, "tab1:signal.AppTabbar_iPhone.btn_tab1");
}

TEST(TemplateStyleTest, FontKeysAndLengths)
{
    Value style = Value::dict({{"font-size", "14px"}, {"font-weight", "BOLD"}, {"font-family", "Other"}});
    // The second argument is empty, so the style dictionary is the only source.
    Font f = TemplateStyle::defaultFontReader(style, std::nullopt);
    EXPECT_EQ(f.size, 14);
    EXPECT_TRUE(f.bold);   // letter case of weight words does not matter
    EXPECT_EQ(f.family, "Other");
    // The reader removes each key it reads, leaving the dictionary empty.
    EXPECT_TRUE(style.keys().empty());   // keys read are removed
    EXPECT_EQ(TemplateStyle::parseFontShorthand("bold 15px"), Font::boldSystem(15));
    // A shorthand with no size gives a 12-point bold system font.
    EXPECT_EQ(TemplateStyle::parseFontShorthand("bold"), Font::boldSystem(12));
    EXPECT_EQ(TemplateStyle::parseLength("12pt"), 12.0);
    // A text with no number gives no length.
    EXPECT_EQ(TemplateStyle::parseLength("abc"), std::nullopt);
    EXPECT_EQ(TemplateStyle::parseColor("#19A543"), Color::hex(0x19A543));
    // Three-digit colours are accepted as well as six-digit ones.
    EXPECT_EQ(TemplateStyle::parseColor("#fff"), Color::white());
}

}  // namespace
