/*
 * Drives the UI controls with simulated taps, drags and wheel notches and a test clock, then
 * checks the state each control ends in and the actions or signals it fires. Views go into the
 * fixture's window so input can reach them; advance moves time to finish animations and settling
 * scrolls. Table-driven tests reset the shared view, trace and offset before each row so rows do
 * not leak into one another.
 */
#include "UiTestSupport.h"

#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PinEdges.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalBus.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalSegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ButtonTracksTouchDownUpInsideAndUpOutside)
{
    // The tap at (150, 125) gives down and up inside; a press there, a move to y 300 (150 below
    // the bottom edge at 150) and a release give down and up outside. Disabled, a tap fires
    // nothing.
    auto button = std::make_shared<Button>(Rect{100, 100, 100, 50});
    window->addSubview(button);
    std::string trace;
    button->addAction(TouchDown, [&](Control&) { trace += "down;"; });
    button->addAction(TouchUpInside, [&](Control&) { trace += "inside;"; });
    button->addAction(TouchUpOutside, [&](Control&) { trace += "outside;"; });
    UserInput::tap({150, 125});
    UserInput::press({150, 125});
    EXPECT_TRUE(button->isHighlighted());
    UserInput::move({150, 300});
    UserInput::release({150, 300});
    EXPECT_EQ(trace, "down;inside;down;outside;");
    button->setEnabled(false);
    UserInput::tap({150, 125});
    EXPECT_EQ(trace, "down;inside;down;outside;");
}

TEST_F(ControlsTest, ButtonShowsPerStateValuesFallingBackToNormal)
{
    // Values fall back to normal: selected alone still shows the normal image, highlighted
    // switches to its own image, and disabled picks the disabled title colour while the normal
    // title stays.
    auto button = std::make_shared<Button>(Rect{0, 0, 100, 40});
    button->setTitle("发送");
    button->setTitleColor(Color::rgb(194, 194, 194), StateDisabled);
    button->setImageNamed("btn_send");
    button->setImageNamed("btn_send_pre", StateHighlighted);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "发送");
    EXPECT_EQ(button->currentImage()->name(), "btn_send");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage()->name(), "btn_send_pre");
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitleColor(), Color::rgb(194, 194, 194));
}

TEST_F(ControlsTest, SignalButtonSwitchAndSegmentsReport)
{
    std::vector<std::string> heard;
    SignalBus::setObserver([&](const UISignal& s) { heard.push_back(s.shortName() + "=" + s.object().toText()); });
    auto button = std::make_shared<SignalButton>(Rect{0, 100, 100, 40});
    button->setSignal(signalName("Screen", "DONE"), "x");
    // The x puts the switch's right edge at 290 once it takes its fixed kSize, whatever size the
    // frame asks for, as the size check below shows.
    auto toggle = std::make_shared<Switch>(Rect{290 - Switch::kSize.width, 200, 10, 10});
    auto segments = std::make_shared<SignalSegmentedControl>(std::vector<std::string>{"消息", "学生", "老师"});
    segments->setFrame({10, 300, 300, 30});
    segments->setSegmentSignals({signalName("S", "MESSAGE"), signalName("S", "MY_STUDENT"), signalName("S", "MY_TEACHER")});
    segments->setSelectedSegmentIndex(0);
    window->addSubview(button);
    window->addSubview(toggle);
    window->addSubview(segments);

    EXPECT_EQ(toggle->frame().size(), Switch::kSize);
    UserInput::tap(*button);
    UserInput::tap(*toggle);
    // Three segments share 300 points from x 10: 10 to 110, 110 to 210, 210 to 310; x 250 picks
    // index 2, heard as MY_TEACHER=2.
    UserInput::tap({250, 315});
    UserInput::tap({250, 315});   // the chosen segment again: nothing
    SignalBus::setObserver(nullptr);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"DONE=x", "MY_TEACHER=2"}));
}

TEST_F(ControlsTest, ASliderThatIsNotContinuousReportsOnceWhenTheFingerLifts)
{
    // A track of 200 points between the thumb's half widths: x 11 is 0, x 211 is 1.
    auto slider = std::make_shared<Slider>(Rect{50, 100, 200 + Slider::kThumbSize, 44});
    window->addSubview(slider);
    slider->setContinuous(false);
    std::vector<float> reports;
    slider->addAction(ValueChanged, [&](Control& control) { reports.push_back(static_cast<Slider&>(control).value()); });
    // With the slider at x 50, the track's 0 lies at window x 61 and its 1 at 261: the press is 0,
    // the moves 0.25 and 0.75, and the release at 411 clamps to 1.
    UserInput::press({61, 122});
    UserInput::move({111, 122});
    UserInput::move({211, 122});
    EXPECT_TRUE(reports.empty()) << "nothing while the finger moves";
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    UserInput::release({411, 122});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0], 1.0f) << "the thumb follows the finger past the track's end";
    // Tapping at 61 moves the value from 1 to 0 and reports; tapping there again leaves it at 0
    // and reports nothing.
    UserInput::tap({61, 122});
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    UserInput::tap({61, 122});
    EXPECT_EQ(reports.size(), 2u) << "a touch that changes nothing reports nothing";
}

TEST_F(ControlsTest, AnimatedOffsetMovesOnTheClockAndReportsTheEnd)
{
    class Watch : public ScrollViewDelegate {
    public:
        int scrolls = 0, ends = 0;
        void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++ends; }
    } watch;
    auto scroll = make<ScrollView>(Rect{0, 0, 320, 400});
    scroll->setContentSize({320, 2000});
    scroll->setDelegate(&watch);
    // An animated change leaves the offset at 0 until the clock moves; halfway it lies between 0
    // and 90, and after a further full duration it is 90 with one end callback.
    scroll->setContentOffset({0, 90}, true);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(ScrollView::kScrollDuration / 2);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 90);
    advance(ScrollView::kScrollDuration);
    EXPECT_EQ(scroll->contentOffset().y, 90);
    EXPECT_EQ(watch.ends, 1);
    EXPECT_GT(watch.scrolls, 5);
}

TEST_F(ControlsTest, PagingSettlesOnTheNearestPage)
{
    auto pages = make<ScrollView>(Rect{0, 0, 320, 200});
    pages->setContentSize({320 * 3, 200});
    pages->setPagingEnabled(true);
    window->addSubview(pages);
    // Pages are 320 wide: a 200-point drag left from page 0 passes half a page and settles at 320,
    // while a 50-point drag from there falls back to 320.
    UserInput::drag({300, 100}, {100, 100});
    advance(1);
    EXPECT_EQ(pages->contentOffset().x, 320);
    UserInput::drag({300, 100}, {250, 100});
    advance(1);
    EXPECT_EQ(pages->contentOffset().x, 320);
}

// A finger that starts on a button and moves past the slop in a direction its scroll view
// scrolls moves the scroll view and cancels the button; otherwise the button keeps the touch.
TEST_F(ControlsTest, ADragFromAButtonScrollsWhereItsScrollViewScrollsAndATapStillTaps)
{
    auto list = make<ScrollView>(Rect{0, 0, 320, 400});
    list->setContentSize({320, 2000});
    window->addSubview(list);
    auto button = std::make_shared<Button>(Rect{60, 100, 200, 50});
    list->addSubview(button);
    std::string trace;
    button->addAction(TouchDown, [&](Control&) { trace += "down;"; });
    button->addAction(TouchUpInside, [&](Control&) { trace += "inside;"; });
    button->addAction(TouchCancel, [&](Control&) { trace += "cancel;"; });

    struct Case {
        const char* what;
        Point to;
        const char* trace;
        double offset;
    };
    // The centre of the button at (60, 100, 200, 50), inside a list placed at the window's origin.
    const Point from{160, 125};
    // A 6, 6 wobble stays in the slop; a 60 drag up scrolls to 60; a 20 drag down pulls past the
    // top to -20; an 80 move sideways does not scroll, the content being no wider than the list,
    // and ends inside the button.
    const Case cases[] = {
        {"a tap", from, "down;inside;", 0},
        {"a wobble within the slop", {166, 131}, "down;inside;", 0},
        {"up the list", {160, 65}, "down;cancel;", 60},
        {"down, past the top", {163, 145}, "down;cancel;", -20},
        {"sideways, where the list does not scroll", {240, 125}, "down;inside;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts at offset 0 with an empty trace; the advance at the end lets the list
        // bounce back before the next row.
        list->setContentOffset({0, 0});
        trace.clear();
        if (c.to == from)
            UserInput::tap(from);
        else
            UserInput::drag(from, c.to);
        EXPECT_EQ(trace, c.trace);
        EXPECT_FALSE(button->isHighlighted());
        // Before the list settles back inside its content.
        EXPECT_EQ(list->contentOffset().y, c.offset);
        advance(1);
    }
}

TEST_F(ControlsTest, AnimationCompletesAfterItsDuration)
{
    auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
    bool done = false;
    // The change in the block shows at once, while completion waits for the full duration: not at
    // 0.49, yes at 0.5, with finished true.
    Animation::run(0.5, [&] { view->setAlpha(0); }, [&](bool finished) { done = finished; });
    EXPECT_EQ(view->alpha(), 0);
    advance(0.49);
    EXPECT_FALSE(done);
    advance(0.01);
    EXPECT_TRUE(done);
}

TEST_F(ControlsTest, LabelRunsStyleUtf16Ranges)
{
    auto label = std::make_shared<Label>();
    // In UTF-16 units: 共 0, 1 1, 2 2, 人 3, the emoji 4 and 5, 好 6. So the first run styles "12",
    // the second underlines only the emoji, and the rest keeps black.
    label->setText("共12人😀好");
    label->addRun({1, 2, Color::rgb(255, 0, 0), Font::system(17), false});
    label->addRun({4, 2, std::nullopt, std::nullopt, true});
    EXPECT_EQ(label->styleAt(0).color, Color::black());
    EXPECT_EQ(label->styleAt(2).color, Color::rgb(255, 0, 0));
    EXPECT_EQ(label->styleAt(2).font, Font::system(17));
    EXPECT_TRUE(label->styleAt(5).underline);   // the second unit of the emoji
    EXPECT_FALSE(label->styleAt(6).underline);
}

// A label with runs that does not fit is cut with "…" as a plain one is, not just ended where
// the room ends.
TEST_F(ControlsTest, LabelWithRunsIsCutWithAnEllipsis)
{
    struct Case {
        const char* text;
        double width;
        int lines;
        double height;
        const char* shown;
    };
    // At 12 points, 50 wide fits 播放12 and the ellipsis; more height with one line still cuts; two
    // lines of 90 hold both words; at 60 the second line is cut.
    const Case cases[] = {
        {"播放12次", 200, 1, 20, "播放12次"},
        {"播放1234次", 50, 1, 20, "播放12\u2026"},
        {"播放1234次", 50, 1, 60, "播放12\u2026"},
        {"播放1234次 下载99次", 90, 2, 60, "播放1234次 下载99次"},
        {"播放1234次 下载999999次", 60, 2, 60, "播放1234次 下载9\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = std::make_shared<Label>(Rect{0, 0, c.width, c.height});
        label->setFont(Font::system(12));
        label->setNumberOfLines(c.lines);
        label->setText(c.text);
        // The coloured run may be drawn as its own text call, so the shown string is rebuilt by
        // joining the quoted part of every text call.
        label->addRun({2, 4, Color::rgb(246, 181, 60), std::nullopt, false});
        RecordingPainter painter;
        label->draw(painter, label->bounds());
        std::string shown;
        for (const std::string& line : painter.lines()) {
            if (!line.starts_with("text \"")) continue;
            shown += line.substr(6, line.find('"', 6) - 6);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ControlsTest, ImageViewCyclesAnimationImagesOnTheClock)
{
    auto image = std::make_shared<ImageView>();
    window->addSubview(image);   // an animation steps only where it shows
    image->setAnimationImages({Image::named("rec1"), Image::named("rec2"), Image::named("rec3")});
    // Three images over 0.3 seconds change every 0.1: rec2 at 0.1, and back round to rec1 at 0.3.
    image->setAnimationDuration(0.3);
    image->startAnimating();
    EXPECT_EQ(image->currentImage()->name(), "rec1");
    advance(0.1);
    EXPECT_EQ(image->currentImage()->name(), "rec2");
    advance(0.2);
    EXPECT_EQ(image->currentImage()->name(), "rec1");
    image->stopAnimating();
    EXPECT_FALSE(image->isAnimating());
}

// Five rows titled 科目0 to 科目4; records each row the picker reports as chosen.
class Subjects : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<int> chosen;
    int numberOfRows(PickerView&, int) override { return 5; }
    std::string titleForRow(PickerView&, int row, int) override { return "科目" + std::to_string(row); }
    void didSelectRow(PickerView&, int row, int) override { chosen.push_back(row); }
};

TEST_F(ControlsTest, PickerTapOnANeighbourChoosesIt)
{
    Subjects subjects;
    auto picker = std::make_shared<PickerView>(Rect{0, 300, 320, 0});
    picker->setDataSource(&subjects);
    picker->setDelegate(&subjects);
    picker->selectRow(2);
    window->addSubview(picker);
    EXPECT_EQ(picker->height(), PickerView::kHeight);
    UserInput::tap(*ViewQuery::findText("科目3"));
    EXPECT_EQ(picker->selectedRow(), 3);
    EXPECT_EQ(subjects.chosen, std::vector<int>{3});
}

// A drag and the mouse wheel turn the wheel; it reports the row it comes to rest on, once.
TEST_F(ControlsTest, PickerTurnsByDragAndByWheelAndReportsTheRowItRestsOn)
{
    struct Case {
        const char* how;
        double rowsMoved;   // a drag of that many rows' height, upwards; 0: the wheel
        int notches;
        int expected;
    };
    const Case cases[] = {
        {"drag of three rows up", 3, 0, 5},
        {"drag of 2.6 rows up settles on the nearest", 2.6, 0, 5},
        {"drag of three rows down", -3, 0, -1},
        {"three notches towards the end", 0, 3, 5},
        {"three notches back", 0, -3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        struct Many : Subjects {
            int numberOfRows(PickerView&, int) override { return 10; }
        } subjects;
        auto picker = std::make_shared<PickerView>(Rect{0, 300, 320, 0});
        picker->setDataSource(&subjects);
        picker->setDelegate(&subjects);
        // Upward cases start on row 2 and reach 5; the -1 rows start on 5 and go back three to 2.
        // A drag of 2.6 rows rounds to the nearest row, 3.
        picker->selectRow(c.expected < 0 ? 5 : 2);
        int expected = c.expected < 0 ? 2 : c.expected;
        window->addSubview(picker);
        Point middle = picker->convertToScreen({160, PickerView::kHeight / 2});
        if (c.notches == 0) {
            double distance = c.rowsMoved * PickerView::kRowHeight;
            UserInput::drag(middle, {middle.x, middle.y - distance}, 12);
        } else {
            for (int i = 0; i < std::abs(c.notches); ++i) UserInput::wheel(middle, {0, c.notches > 0 ? 1.0 : -1.0});
            // Wheel notches report nothing until the clock lets the wheel come to rest.
            EXPECT_TRUE(subjects.chosen.empty());
            advance(1);
        }
        EXPECT_EQ(picker->selectedRow(), expected);
        EXPECT_EQ(subjects.chosen, std::vector<int>{expected});
        // The chosen row stands in the middle, between the hairlines.
        window->layoutIfNeeded();
        auto* shown = ViewQuery::findText("科目" + std::to_string(expected));
        ASSERT_NE(shown, nullptr);
        Rect at = shown->screenFrame();
        EXPECT_NEAR(at.midY(), middle.y, 0.5);
        // Removed so the next row's text search does not find this picker's titles.
        picker->removeFromSuperview();
    }
}

TEST_F(ControlsTest, PageControlStepsOnTaps)
{
    auto dots = std::make_shared<PageControl>(Rect{0, 0, 100, 20});
    dots->setNumberOfPages(3);
    window->addSubview(dots);
    // Taps on the right half at x 80 step forward, 0 to 1 to 2, and a third stays on the last
    // page; a tap on the left half at x 10 steps back to 1.
    UserInput::tap({80, 10});
    UserInput::tap({80, 10});
    UserInput::tap({80, 10});
    EXPECT_EQ(dots->currentPage(), 2);
    UserInput::tap({10, 10});
    EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(ControlsTest, PinnedViewFollowsItsSuperviewAndTheViewAbove)
{
    auto parent = std::make_shared<View>(Rect{0, 0, 320, 400});
    auto header = std::make_shared<View>(Rect{0, 0, 320, 100});
    auto body = std::make_shared<View>();
    parent->addSubview(header);
    parent->addSubview(body);
    // Pinned 15 below the header and to the parent's other edges: y 100 + 15 = 115, height 400 -
    // 115 = 285. After the header shrinks to 50 and the parent becomes 480 by 300, y is 65 and
    // height 235.
    pinEdges(*body, header.get(), 15);
    EXPECT_EQ(body->frame(), (Rect{0, 115, 320, 285}));
    header->setFrame({0, 0, 320, 50});
    parent->setFrame({0, 0, 480, 300});
    parent->layoutIfNeeded();
    EXPECT_EQ(body->frame(), (Rect{0, 65, 480, 235}));
}

}  // namespace
