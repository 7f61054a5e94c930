/*
 * Tests the text inputs on a ScreenBoard filling the test window. The fixture records each
 * keyboard show or hide notice with the keyboard's end y in `keyboard`. The board's signal
 * handlers append every text field and text view signal to `gInputSignals`. Between them, each
 * test can check the order of focus changes, keyboard moves and signals after simulated taps,
 * typing and return presses.
 */
#include "UiTestSupport.h"

#include "platform/base/NoticeCenter.h"
#include "platform/ui/AutoGrowTextView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

// Shared by every test, so SetUp clears it before each test appends signals to it.
std::string gInputSignals;

class InputFormBoard : public ScreenBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    void handleUISignal_SignalTextField(UISignal& s)
    {
        gInputSignals += "field:" + s.shortName() + ";";
        // Resigning here on RETURN is what makes the field lose focus and hide the keyboard after
        // pressReturn, adding DID_DEACTIVE after RETURN.
        if (s.is(SignalTextField::RETURN())) s.sourceView()->resignFirstResponder();
    }
    void handleUISignal_SignalTextView(UISignal& s) { gInputSignals += "view:" + s.shortName() + ";"; }
};

const ClassInfo& InputFormBoard::classInfo()
{
    // Built once, on the first call; signals from a SignalTextField or SignalTextView go to the
    // matching handler, and anything else is left to ScreenBoard's entries.
    static const ClassInfo info("FormBoard", &ScreenBoard::classInfo(),
                                {
                                    handler("SignalTextField", &InputFormBoard::handleUISignal_SignalTextField),
                                    handler("SignalTextView", &InputFormBoard::handleUISignal_SignalTextView),
                                });
    return info;
}

class Refuser : public TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField&) override { return false; }
};

class TextInputTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        gInputSignals.clear();
        board = make<InputFormBoard>();
        board->view()->setFrame(window->bounds());
        window->addSubview(board->view()->sharedView());
        // Both observers are keyed by `this` so that TearDown can remove them together from the
        // shared NoticeCenter before the fixture, which the lambdas capture, goes away.
        NoticeCenter::shared().addObserver(this, Keyboard::kWillShowNotification, [this](const Notice& n) {
            keyboard += "show@" + std::to_string(static_cast<int>(Keyboard::endFrame(n).y)) + ";";
        });
        NoticeCenter::shared().addObserver(this, Keyboard::kWillHideNotification, [this](const Notice& n) {
            keyboard += "hide@" + std::to_string(static_cast<int>(Keyboard::endFrame(n).y)) + ";";
        });
    }
    void TearDown() override
    {
        NoticeCenter::shared().removeObserver(this);
        UiTest::TearDown();
    }
    std::shared_ptr<InputFormBoard> board;
    std::string keyboard;
};

TEST_F(TextInputTest, TapTypeAndReturnOnASignalField)
{
    auto field = std::make_shared<SignalTextField>(Rect{10, 100, 300, 40});
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setMaxLength(11);
    board->view()->addSubview(field);

    UserInput::tap({50, 120});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(keyboard, "show@352;");
    // Letters are dropped and only the first 11 digits are kept: 138a0013800099 becomes
    // 1380013800099, cut to 13800138000.
    UserInput::type("138a0013800099");
    EXPECT_EQ(field->text(), "13800138000");   // letters never reach a number pad; 11 at most
    UserInput::deleteBackward();
    EXPECT_EQ(field->text(), "1380013800");
    UserInput::pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard, "show@352;hide@568;");
    // Only the first 32 characters are compared: the 18 of field:WILL_ACTIVE; and the 14 of
    // field:DID_ACTI.
    EXPECT_EQ(gInputSignals.substr(0, 32), "field:WILL_ACTIVE;field:DID_ACTI");
    EXPECT_NE(gInputSignals.find("field:RETURN;field:DID_DEACTIVE;"), std::string::npos) << gInputSignals;
}

TEST_F(TextInputTest, DelegateRefusingEditingKeepsTheKeyboardDown)
{
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 40});
    // Lives on the stack, so it must outlive every use of the field in this test.
    Refuser refuser;
    field->setDelegate(&refuser);
    board->view()->addSubview(field);
    UserInput::tap({50, 120});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard, "");
    // With no first responder, typing has nowhere to go and reports false.
    EXPECT_FALSE(UserInput::type("x"));
}

TEST_F(TextInputTest, MovingBetweenInputsKeepsTheKeyboardUp)
{
    auto a = std::make_shared<TextField>(Rect{10, 100, 300, 40});
    auto b = std::make_shared<SignalTextView>(Rect{10, 200, 300, 80});
    board->view()->addSubview(a);
    board->view()->addSubview(b);
    UserInput::tap({50, 120});
    UserInput::tap({50, 220});
    EXPECT_TRUE(b->isFirstResponder());
    // Focus passing straight from one input to another posts a second show and no hide in between.
    EXPECT_EQ(keyboard, "show@352;show@352;");
    UserInput::type("好");
    UserInput::pressReturn();   // a signal text view reports the return key and types nothing
    EXPECT_EQ(b->text(), "好");
    // The true argument makes the text view resign even if it would refuse, which posts the only
    // hide.
    board->view()->endEditing(true);
    EXPECT_EQ(keyboard, "show@352;show@352;hide@568;");
    EXPECT_NE(gInputSignals.find("view:RETURN;"), std::string::npos);
}

TEST_F(TextInputTest, ATapOnAnInputOverABackgroundThatHidesTheKeyboardStillFocusesIt)
{
    int hides = 0;
    board->view()->addTapGesture([&](View& view) {
        ++hides;
        view.endEditing(true);
    });
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 40});
    auto text = std::make_shared<SignalTextView>(Rect{10, 200, 300, 80});
    board->view()->addSubview(field);
    board->view()->addSubview(text);
    // The text view is tapped first and then the field, so each tap moves focus while the board's
    // background tap gesture must not fire.
    for (auto& [point, input] : std::vector<std::pair<Point, View*>>{{{50, 220}, text.get()}, {{50, 120}, field.get()}}) {
        UserInput::tap(point);
        EXPECT_TRUE(input->isFirstResponder());
    }
    EXPECT_EQ(hides, 0);
    // Once it is not editable, the text view no longer takes focus, so the tap reaches the
    // background gesture, which ends the field's editing.
    text->setEditable(false);
    UserInput::tap({50, 220});   // a read-only text is background
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

// While an input holds the keyboard, its 216-point place at the screen's bottom is a panel that
// takes every touch and is drawn in the keyboard's grey; it goes with the keyboard.
TEST_F(TextInputTest, TheKeyboardsPlaceTakesTouchesWhileItIsUpAndGoesWithIt)
{
    struct Case {
        const char* name;
        Size screen;
        bool textView;
        Rect keyboard;
    };
    // Keyboard rects are 216 points tall at the screen's bottom: 568 - 216 = 352 in portrait, and
    // 320 - 216 = 104 in landscape.
    for (const Case& c : {Case{"field, portrait", {320, 568}, false, {0, 352, 320, 216}},
                          Case{"text view, landscape", {568, 320}, true, {0, 104, 568, 216}}}) {
        SCOPED_TRACE(c.name);
        // Screen, window and board are resized together so that tap points in screen coordinates
        // land on the board's views.
        MainScreen::setBounds({0, 0, c.screen.width, c.screen.height});
        window->setFrame(MainScreen::bounds());
        board->view()->setFrame(window->bounds());
        std::shared_ptr<View> input;
        if (c.textView) input = std::make_shared<SignalTextView>(Rect{10, 40, 300, 40});
        else input = std::make_shared<TextField>(Rect{10, 40, 300, 40});
        int pressed = 0;
        auto beneath = std::make_shared<Button>(Rect{0, c.screen.height - 60, c.screen.width, 60});
        beneath->addAction(TouchUpInside, [&](Control&) { ++pressed; });
        board->view()->addSubview(input);
        board->view()->addSubview(beneath);
        Rect told;
        // Keyed by &told rather than `this`, so that removing it at the end of the case leaves the
        // fixture's keyboard observers in place.
        NoticeCenter::shared().addObserver(&told, Keyboard::kWillShowNotification,
                                           [&](const Notice& n) { told = Keyboard::endFrame(n); });

        UserInput::tap({50, 60});
        ASSERT_TRUE(input->isFirstResponder());
        // Thirty points above the bottom lies inside both the 60-point button and the 216-point
        // keyboard panel.
        Point under{c.screen.width / 2, c.screen.height - 30};
        Window* hitWindow = nullptr;
        View* hit = Window::hitTestScreen(under, &hitWindow);
        ASSERT_NE(hitWindow, nullptr);
        EXPECT_EQ(hitWindow->frame(), c.keyboard);
        EXPECT_EQ(hitWindow->frame(), told);
        // The hit view belongs to the keyboard's own window and not to the test window, so the
        // button under it cannot get the touch.
        EXPECT_FALSE(hit->isDescendantOf(window.get()));
        Snapshot shot = Snapshot::ofScreen();
        EXPECT_EQ(shot.pixelAt(under), Color::rgb(209, 212, 217));
        EXPECT_EQ(shot.pixelAt({5, c.keyboard.y + 2}), Color::rgb(209, 212, 217));
        UserInput::tap(under);
        EXPECT_EQ(pressed, 0);
        EXPECT_TRUE(input->isFirstResponder());

        input->resignFirstResponder();
        EXPECT_EQ(Window::hitTestScreen(under), beneath.get());
        EXPECT_NE(Snapshot::ofScreen().pixelAt(under), Color::rgb(209, 212, 217));
        UserInput::tap(under);
        EXPECT_EQ(pressed, 1);
        NoticeCenter::shared().removeObserver(&told);
        // The board is kept across cases, so both views are removed to keep one case's views from
        // taking the next case's taps.
        input->removeFromSuperview();
        beneath->removeFromSuperview();
    }
}

TEST_F(TextInputTest, ClearButtonEmptiesTheField)
{
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 40});
    field->setClearButtonMode(ViewMode::WhileEditing);
    board->view()->addSubview(field);
    UserInput::tap({50, 120});
    UserInput::type("abc");
    // The clear button is only looked up after a layout pass, when it can exist.
    Window::layoutAll();
    ASSERT_NE(field->clearButton(), nullptr);
    UserInput::tap(*field->clearButton());
    EXPECT_EQ(field->text(), "");
}

class GrowWatcher : public AutoGrowTextViewDelegate {
public:
    std::string trace;
    AutoGrowTextView* view = nullptr;
    void growingTextViewWillChangeHeight(AutoGrowTextView& v, double height) override
    {
        // v.height() still holds the old height here, so the trace shows the new height being
        // announced before the view resizes.
        trace += "will " + std::to_string(static_cast<int>(height)) + " from " +
                 std::to_string(static_cast<int>(v.height())) + ";";
    }
    void growingTextViewDidChange(AutoGrowTextView&) override { trace += "changed;"; }
};

TEST_F(TextInputTest, GrowingInputGrowsFromOneToSixLinesAndReportsFirst)
{
    auto input = make<AutoGrowTextView>(Rect{50, 10, 190, 30});
    GrowWatcher watcher;
    input->setDelegate(&watcher);
    board->view()->addSubview(input);
    double line = TextMeasurer::lineHeight(Font::system(15));
    // The view's height is its line count times the line height plus 16; with one line that is
    // line + 16.
    double one = line + 16;
    EXPECT_EQ(input->height(), one);

    // The height stays at one line, so only changed is reported, with no will.
    input->setText("一");   // set by the program: reported like typing
    EXPECT_EQ(watcher.trace, "changed;");
    watcher.trace.clear();
    input->setText("一\n二");
    EXPECT_EQ(watcher.trace, "will " + std::to_string(static_cast<int>(2 * line + 16)) + " from " +
                                 std::to_string(static_cast<int>(one)) + ";changed;");
    // Eight lines are capped at six.
    input->setText("1\n2\n3\n4\n5\n6\n7\n8");
    EXPECT_EQ(input->height(), 6 * line + 16);
    // Emptying the text shrinks the view back to one line's height.
    input->setText("");
    EXPECT_EQ(input->height(), one);
}

}  // namespace
