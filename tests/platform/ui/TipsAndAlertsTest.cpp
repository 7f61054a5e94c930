/*
 * Tests the shared toast tips, the HUD, alerts and action sheets, all driven by the fixture's
 * simulated clock (advance) and by taps. Timed tips are checked just before and just at their
 * close time. Loading tips are checked to stay until dismissed. Alerts stack, report the index of
 * the pressed button, and either call a handler or send a UISignal that the AskingBoard records in
 * gAlertSignals.
 */
#include "UiTestSupport.h"

#include "platform/ui/AlertBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/SignalActionSheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

#include <functional>

using namespace platform;

namespace {

class TipsAndAlertsTest : public UiTest {
protected:
    // A reference to the one shared ToastCenter, so a tip left showing by one test stays visible
    // to the next.
    ToastCenter& tips = ToastCenter::shared();
};

TEST_F(TipsAndAlertsTest, MessageSuccessAndFailureTipsCloseAfterOneSecond)
{
    // The three short tips. (Not a loop over member pointers: built with AddressSanitizer and
    // UndefinedBehaviorSanitizer, GCC 12 calls such a loop's members on a wrong object.)
    const std::function<void(ToastCenter&)> shows[] = {
        [](ToastCenter& center) { center.showMessage("删除成功"); },
        [](ToastCenter& center) { center.showSuccess("删除成功"); },
        [](ToastCenter& center) { center.showFailure("删除成功"); },
    };
    // Each kind must still show at 0.999 seconds and be gone at exactly 1.0, with its label taken
    // out of the view tree.
    for (const auto& show : shows) {
        show(tips);
        EXPECT_EQ(tips.text(), "删除成功");
        advance(0.999);
        EXPECT_TRUE(tips.isShowing());
        advance(0.001);
        EXPECT_FALSE(tips.isShowing());
        EXPECT_EQ(ViewQuery::findText("删除成功"), nullptr);
    }
}

TEST_F(TipsAndAlertsTest, LoadingTipStaysUntilDismissedAndANewTipReplacesTheOld)
{
    tips.showMessage("已发送");
    advance(0.5);
    tips.showLoading("正在加载...");
    advance(0.6);   // the first tip's close time passes: it must not take the new one
    EXPECT_EQ(tips.text(), "正在加载...");
    advance(60);
    EXPECT_EQ(tips.kind(), ToastCenter::Kind::Loading);
    tips.dismiss();
    EXPECT_FALSE(tips.isShowing());
}

TEST_F(TipsAndAlertsTest, MaskSwallowsTouchesWhileATipShowsButNotAlerts)
{
    auto button = std::make_shared<Button>(Rect{0, 100, 320, 44});
    int pressed = 0;
    button->addAction(TouchUpInside, [&](Control&) { ++pressed; });
    window->addSubview(button);
    tips.showLoading("正在加载");
    UserInput::tap({160, 120});
    // The loading tip's mask takes the tap, so the button under it is not pressed.
    EXPECT_EQ(pressed, 0);

    // An alert shown meanwhile sits above the mask and takes its taps.
    int index = -1;
    // The cancel title gets index 0 and the other title gets index 1, which the handler receives.
    auto alert = make<AlertView>("", "上传图片失败，是否重试？", "取消", std::vector<std::string>{"重试"});
    alert->setHandler([&](AlertView&, int i) { index = i; });
    alert->show();
    ASSERT_NE(ViewQuery::findText("重试"), nullptr);
    UserInput::tap(*ViewQuery::findText("重试"));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(AlertView::topAlert(), nullptr);

    tips.dismiss();
    // After dismiss the mask is gone, so the same tap now reaches the button.
    UserInput::tap({160, 120});
    EXPECT_EQ(pressed, 1);
}

TEST_F(TipsAndAlertsTest, SuccessTipHasNoMask)
{
    tips.showSuccess("操作成功");
    EXPECT_EQ(tips.maskView(), nullptr);
}

TEST_F(TipsAndAlertsTest, HudNoticeHidesAfterPointSevenSecondsAndSpinnerStays)
{
    HudToast::shared().showFailure("暂无回放数据记录");
    // At 0.69 seconds the notice still shows; 0.01 more brings it to 0.7, when it hides.
    advance(0.69);
    EXPECT_EQ(HudToast::shared().text(), "暂无回放数据记录");
    advance(0.01);
    EXPECT_FALSE(HudToast::shared().isShowing());
    HudToast::shared().showSpinner("正在加载");
    advance(10);
    EXPECT_TRUE(HudToast::shared().isSpinning());
    HudToast::shared().hide();
    EXPECT_FALSE(HudToast::shared().isShowing());
}

// Cleared at the start of each test that reads it, since the handlers append to it.
std::string gAlertSignals;

class AskingBoard : public ScreenBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    // Records the signal's short name and the text of the object it carries, e.g.
    // DEL_COMMENT:c-9;.
    void handleUISignal_AskingBoard(UISignal& s) { gAlertSignals += s.shortName() + ":" + s.object().toText() + ";"; }
};

const ClassInfo& AskingBoard::classInfo()
{
    // The handler key AskingBoard matches the group given to signalName, so those buttons' signals
    // land here.
    static const ClassInfo info("AskingBoard", &ScreenBoard::classInfo(),
                                {handler("AskingBoard", &AskingBoard::handleUISignal_AskingBoard)});
    return info;
}

TEST_F(TipsAndAlertsTest, AlertBoxButtonSendsItsSignalToTheScreenItWasShownFor)
{
    gAlertSignals.clear();
    auto board = make<AskingBoard>();
    auto box = make<AlertBox>("您确认删除此评论?", "");
    EXPECT_EQ(box->addCancelButton("取消"), 0);
    EXPECT_EQ(box->addButton("删除", signalName("AskingBoard", "DEL_COMMENT"), "c-9"), 1);
    // The board is never added to the window; showFor alone ties the box's signals to it.
    box->showFor(board.get());
    EXPECT_EQ(AlertView::topAlert()->title(), "您确认删除此评论?");
    UserInput::tap(*ViewQuery::findText("删除"));
    EXPECT_EQ(gAlertSignals, "DEL_COMMENT:c-9;");

    AlertBox::showMessage("网络不给力，请检查网络");
    EXPECT_EQ(AlertView::topAlert()->message(), "网络不给力，请检查网络");
    EXPECT_EQ(AlertView::topAlert()->buttonTitles(), std::vector<std::string>{"确定"});
    // pressButton finds the button by its title, returns true, and closes the alert.
    EXPECT_TRUE(AlertView::topAlert()->pressButton("确定"));
    EXPECT_EQ(AlertView::topAlert(), nullptr);
}

TEST_F(TipsAndAlertsTest, AlertsStackAndTheTextInputStyleKeepsTheTypedText)
{
    auto first = make<AlertView>("一", "", "确定");
    first->show();
    auto ask = make<AlertView>("验证申请", "您需要发送验证申请,并在对方通过后才能成为朋友。", "取消",
                               std::vector<std::string>{"确定"});
    ask->setAlertStyle(AlertStyle::PlainTextInput);
    ask->textField()->setPlaceholder("50字内");
    std::string typed;
    int pressed = -1;
    ask->setHandler([&](AlertView& a, int i) {
        pressed = i;
        typed = a.inputText();
    });
    ask->show();
    EXPECT_EQ(AlertView::topAlert(), ask.get());
    // The text-input alert's field holds focus once shown, so the typed text goes into it.
    UserInput::type("你好");
    // The text keeps off the field's border on both sides.
    Window::layoutAll();
    Rect field = ask->textField()->screenFrame();
    Rect text = ViewQuery::findText(*ask, "你好")->screenFrame();
    // The typed text must sit at least 5 points inside the field on the left and on the right.
    EXPECT_GE(text.x - field.x, 5);
    EXPECT_GE(field.maxX() - text.maxX(), 5);
    UserInput::tap(*ViewQuery::findText(*ask, "确定"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(typed, "你好");
    // Closing the second alert leaves the first one on top again.
    EXPECT_EQ(AlertView::topAlert(), first.get());
}

TEST_F(TipsAndAlertsTest, ActionSheetEntriesSendSignalsFromTheViewItWasShownIn)
{
    gAlertSignals.clear();
    auto board = make<AskingBoard>();
    board->view()->setFrame(window->bounds());
    window->addSubview(board->view()->sharedView());
    auto sheet = make<SignalActionSheet>("请选择操作");
    sheet->addButton("拍照", signalName("AskingBoard", "CAMERA"));
    sheet->addButton("从相册选择", signalName("AskingBoard", "LOCAL"));
    sheet->addCancelButton("取消");
    sheet->showIn(board->view());
    UserInput::tap(*ViewQuery::findText("从相册选择"));
    // No object was given to addButton, so the object's text is empty, giving LOCAL:;.
    EXPECT_EQ(gAlertSignals, "LOCAL:;");
    EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
