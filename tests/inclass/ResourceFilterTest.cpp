/*
 * Tests the subject filter above the school resource pane. The fixture answers the catalogue
 * request, starts class and opens the pane, so each test begins with the filter built from that
 * catalogue. The tests check how the sub-subject buttons are laid out and how taps on them issue
 * school-list requests with "priSubject" and "subSubject" fields. They also cover wheel scrolling
 * of the button strip, choosing a subject in the academy picker, requests without a sub-subject, a
 * failed catalogue, and a stale reply that arrives after the choice has changed.
 */
#include "ResourceHarness.h"

#include "platform/render/WheelNotches.h"
#include "platform/ui/UserInput.h"

using namespace platform;
using namespace resourcetest;
using schoolsim::SimScript;

namespace {

class ResourceFilterTest : public ResourceBoardTest {
protected:
    // Class started with this catalogue; the school pane shown.
    void startWithCatalogue(const Value& catalogue, bool launch = true)
    {
        // launch is false when the app is already running, for example after leaveClass in a
        // multi-case test.
        if (launch) startApp();
        reply(kCatalogue, okList(catalogue));
        // Passes false so startInClass does not start the app a second time.
        ASSERT_NO_FATAL_FAILURE(startInClass(false));
        selectPane("学校资源");
    }
    const SubjectFilter& filter() const { return board().filter(); }
    std::vector<std::string> buttonTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& button : filter().btnSub()) titles.push_back(button->title());
        return titles;
    }
    // The last school request's fields.
    schoolsim::SimRequest lastSchoolRequest() { return requestsTo(ResourceBoard::kSchoolPath).back(); }
    // Taps and waits for the school request it sends.
    void tapAndWaitForSchool(View& view)
    {
        // Counts first, so the wait below is for a new request and not one already recorded.
        const size_t before = requestsTo(ResourceBoard::kSchoolPath).size();
        tap(view);
        ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kSchoolPath, before + 1));
    }
    SearchAcademyBoard* openPicker()
    {
        // The pushed picker only becomes the visible screen after the push animation, so the
        // helper advances by its full duration before the cast.
        tap(*filter().btnSchool());
        advance(BoardStack::kPushDuration);
        return dynamic_cast<SearchAcademyBoard*>(visibleScreen());
    }
};

TEST_F(ResourceFilterTest, SubSubjectButtonsTouchInARowAsWideAsTheirTitlesAndATapAsksEvenWhenSelected)
{
    ASSERT_NO_FATAL_FAILURE(startWithCatalogue(Value::array(
        {subject("01", "语文", {"诗"}), subject("02", "数学", {"高等数学", "线代", "概率论与数理统计"})})));
    EXPECT_EQ(filter().btnMe()->title(), "数学");
    // btnMe ends at x 160 and btnSchool starts at x 160, so the two sit edge to edge.
    EXPECT_EQ(filter().btnMe()->frame().maxX(), 160);
    EXPECT_FALSE(filter().btnMe()->isUserInteractionEnabled());
    EXPECT_EQ(filter().btnSchool()->frame().x, 160);
    EXPECT_TRUE(filter().btnSchool()->isSelected());

    ASSERT_EQ(buttonTitles(), (std::vector<std::string>{"高等数学", "线代", "概率论与数理统计"}));
    double x = 0;
    for (size_t i = 0; i < 3; ++i) {
        Button& button = *filter().btnSub()[i];
        // Each button is as wide as its title measured in the 15-point system font at height 20,
        // plus 35. The buttons are laid end to end from x 0, so the content width checked below is
        // the sum of the widths.
        const double width = TextMeasurer::textSize(button.title(), Font::system(15), {TextMeasurer::kNoLimit, 20}).width + 35;
        EXPECT_EQ(button.frame(), (Rect{x, 0, width, filter().myScrollVIew()->height()})) << i;
        EXPECT_EQ(button.tag(), static_cast<int>(i));
        EXPECT_EQ(button.isSelected(), i == 0);
        x += width;
    }
    EXPECT_EQ(filter().myScrollVIew()->contentSize().width, x);
    // The first sub-subject is selected by default; subject() numbers "02"'s subs 0201, 0202,
    // 0203.
    EXPECT_EQ(filter().dictSubSubject()["subCode"].toText(), "0201");

    // The second round taps a button that is already selected and still expects a new request.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(tapAndWaitForSchool(*filter().btnSub()[1]));
        EXPECT_EQ(lastSchoolRequest().field("priSubject"), "02");
        EXPECT_EQ(lastSchoolRequest().field("subSubject"), "0202");
        EXPECT_TRUE(filter().btnSub()[1]->isSelected());
        EXPECT_FALSE(filter().btnSub()[0]->isSelected());
    }
}

// A strip wider than the screen moves under the horizontal wheel and under Shift with the wheel,
// a notch at a time, as a desktop strip does; the plain wheel leaves it where it is.
TEST_F(ResourceFilterTest, TheSubSubjectStripTakesTheHorizontalWheelAndShiftWithTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(startWithCatalogue(Value::array({subject(
        "02", "数学", {"高等数学", "线性代数", "概率论与数理统计", "复变函数", "实变函数", "常微分方程", "数值分析"})})));
    ScrollView& strip = *filter().myScrollVIew();
    // The strip starts one wheel step in, and a case moves it by at most one step either way, so
    // this margin keeps every expected offset away from the strip's ends.
    ASSERT_GT(strip.contentSize().width, strip.width() + 3 * UserInput::kWheelStep);
    const Rect frame = strip.screenFrame();
    const Point over{frame.x + frame.width / 2, frame.y + frame.height / 2};
    struct Case {
        const char* event;
        double x, y;   // as the display library counts them
        bool shift;
        double moved;  // points towards the strip's end
    };
    for (const Case& c : {Case{"the horizontal wheel pushed right", 1, 0, false, 1},
                          Case{"Shift and the wheel turned towards the user", 0, -1, true, 1},
                          Case{"Shift and the wheel turned away", 0, 1, true, -1},
                          Case{"the horizontal wheel pushed left", -1, 0, false, -1},
                          Case{"the plain wheel", 0, -1, false, 0}}) {
        SCOPED_TRACE(c.event);
        // Reset before each case so a move left and a move right both start from the same offset
        // and neither is clamped at 0.
        strip.setContentOffset({UserInput::kWheelStep, 0});
        UserInput::wheel(over, WheelNotches::of(c.x, c.y, false, c.shift));
        // For example, the horizontal wheel pushed right gives kWheelStep + 1 × kWheelStep = 2
        // steps, and the plain wheel leaves the offset at 1 step.
        EXPECT_EQ(strip.contentOffset().x, UserInput::kWheelStep + c.moved * UserInput::kWheelStep);
        EXPECT_EQ(strip.contentOffset().y, 0);
    }
}

TEST_F(ResourceFilterTest, ThePickerChoiceRenamesEmptiesRebuildsAndAsksItsBackButtonSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    selectPane("学校资源");
    ASSERT_GT(board().arraySchool().count(), 0u);
    const size_t asked = requestsTo(ResourceBoard::kSchoolPath).size();

    SearchAcademyBoard* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "学院");
    ASSERT_EQ(picker->myTableView->numberOfRows(0), 5);
    Window::layoutAll();
    for (const char* name : {"语文", "数学", "英语", "物理", "体育"}) EXPECT_NE(findText(name), nullptr) << name;
    // Leaving the picker by its back button must leave the subject and the request count
    // unchanged.
    tap(*topStack()->naviBar()->leftButton());
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), ListenMainBoard::sharedInstance().get());
    pumpFor();
    EXPECT_EQ(requestsTo(ResourceBoard::kSchoolPath).size(), asked);
    EXPECT_EQ(filter().btnMe()->title(), "数学");

    // Holds the next school request so the emptied pane can be seen before any reply arrives.
    sim().http().script(ResourceBoard::kSchoolPath, SimScript::stalled());
    ASSERT_NE(openPicker(), nullptr);
    Window::layoutAll();
    tap(*findText("英语"));
    // Back on the first screen at once, the pane empty until the reply.
    EXPECT_EQ(filter().btnMe()->title(), "英语");
    EXPECT_EQ(board().arraySchool().count(), 0u);
    EXPECT_EQ(board().table3()->numberOfRows(0), 0);
    // The buttons are rebuilt from 英语's sub-subjects, and the first one is selected again.
    EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"听力", "写作"}));
    EXPECT_TRUE(filter().btnSub()[0]->isSelected());
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), ListenMainBoard::sharedInstance().get());
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kSchoolPath, asked + 1));
    EXPECT_EQ(lastSchoolRequest().field("priSubject"), "03");
    // 英语's code "03" gives the first sub-subject code "0301".
    EXPECT_EQ(lastSchoolRequest().field("subSubject"), "0301");
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return board().arraySchool().count() == 1; }));
    // The catalogue was asked for once.
    EXPECT_EQ(requestsTo(kCatalogue).size(), 1u);
}

TEST_F(ResourceFilterTest, WithoutASubSubjectTheSchoolRequestLeavesItOut)
{
    struct Case {
        const char* name;
        Value catalogue;
        const char* choose;   // in the picker; none: the user's own subject
        size_t buttons;
        const char* priSubject;
    };
    std::vector<std::string> many;
    // Builds 101 names, 子0 through 子100, to go one past the 100 buttons expected.
    for (int i = 0; i < 101; ++i) many.push_back("子" + std::to_string(i));
    const Case cases[] = {
        {"subject without sub-subjects", Value::array({subject("02", "数学", {"代数"}), subject("06", "体育", {})}),
         "体育", 0, "06"},
        {"user's subject not in the catalogue", Value::array({subject("05", "化学", {"有机"})}), nullptr, 0, "02"},
        {"101 sub-subjects", Value::array({subject("02", "数学", many)}), nullptr, 100, "02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares addresses so only the first case launches the app; the later cases re-enter
        // class after leaveClass.
        ASSERT_NO_FATAL_FAILURE(startWithCatalogue(c.catalogue, &c == &cases[0]));
        if (c.choose) {
            ASSERT_NE(openPicker(), nullptr);
            Window::layoutAll();
            ASSERT_NO_FATAL_FAILURE(tapAndWaitForSchool(*findText(c.choose)));
            advance(BoardStack::kPushDuration);
        }
        EXPECT_EQ(filter().btnSub().size(), c.buttons);
        EXPECT_EQ(filter().myScrollVIew()->subviews().size(), c.buttons);
        EXPECT_EQ(lastSchoolRequest().field("priSubject"), c.priSubject);
        // "subSubject" is sent only when at least one button exists. A subject with no subs, or a
        // user subject missing from the catalogue, sends only "priSubject".
        EXPECT_EQ(lastSchoolRequest().hasField("subSubject"), c.buttons > 0);
        if (c.buttons == 100) {
            // With 101 names, the last button is the 100th, 子99, so names beyond 100 are dropped.
            EXPECT_EQ(filter().btnSub().back()->title(), "子99");
        }
        ASSERT_NO_FATAL_FAILURE(leaveClass());
    }
}

TEST_F(ResourceFilterTest, AFailedCatalogueAlertsAsksNoSchoolListAndLeavesThePickerEmpty)
{
    startApp();
    dropConnection(kCatalogue);
    ASSERT_TRUE(enterClass(lesson(12)));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    pressAlertButton("确定");
    // Clearing the scripts stops the catalogue from failing, so any later request for it would
    // succeed and be counted.
    sim().http().clearScripts();
    pumpFor();
    // The link layer may retry a dropped request; the screen itself never asks again.
    const size_t catalogues = requestsTo(kCatalogue).size();
    EXPECT_TRUE(requestsTo(ResourceBoard::kSchoolPath).empty());
    selectPane("学校资源");
    EXPECT_TRUE(filter().btnSub().empty());
    SearchAcademyBoard* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The picker, fed from the failed catalogue, lists no subjects.
    EXPECT_EQ(picker->myTableView->numberOfRows(0), 0);
    pumpFor();
    EXPECT_EQ(requestsTo(kCatalogue).size(), catalogues);
}

TEST_F(ResourceFilterTest, ALateReplyForAFormerSubSubjectIsNotShown)
{
    startApp();
    // The first school request (for "0201") is held; the next, for "0202", answers at once.
    sim().http().script(ResourceBoard::kSchoolPath, SimScript::stalled());
    ASSERT_TRUE(enterClass(lesson(12)));
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kSchoolPath, 1));
    // The first request is still held, so this waits only for the other initial replies.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    selectPane("学校资源");
    ASSERT_NO_FATAL_FAILURE(tapAndWaitForSchool(*filter().btnSub()[1]));
    ASSERT_TRUE(pumpUntil([&] { return board().arraySchool().count() == 2; }));
    // Released after "0202"'s list is shown, so the stalled "0201" reply arrives late. The checks
    // below require that it does not replace the list.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && sim().http().stalledCount() == 0; }));
    pumpFor();
    ASSERT_EQ(board().arraySchool().count(), 2u);
    EXPECT_EQ(board().arraySchool()[0]["name"].toText(), "矩阵运算");
    // A reply for the values still chosen always applies: a list unlike the one shown.
    reply(ResourceBoard::kSchoolPath,
          okList(Value::dict({{"resList", Value::array({resource("新课件", "pdf", "http://127.0.0.1:1/a.pdf"),
                                                        resource("新视频", "mp4", "http://127.0.0.1:1/b.mp4"),
                                                        resource("新音频", "mp3", "http://127.0.0.1:1/c.mp3")})}})));
    // Tapping the already-selected 0202 asks again. Its reply matches the current choice, so it
    // replaces the two-item list.
    ASSERT_NO_FATAL_FAILURE(tapAndWaitForSchool(*filter().btnSub()[1]));
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    ASSERT_EQ(board().arraySchool().count(), 3u);
    EXPECT_EQ(board().arraySchool()[0]["name"].toText(), "新课件");
}

}  // namespace
