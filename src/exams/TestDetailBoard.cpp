#include "exams/TestDetailBoard.h"

#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "exams/ExamPageAddress.h"
#include "exams/HistoryTestDetailBoard.h"
#include "exams/TimeText.h"
#include "core/SocketData.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebView.h"

#include <algorithm>

using namespace platform;

namespace {

// The longest a test runs: a day.
constexpr long long kLongestTestMinutes = 24 * 60;

constexpr double kDetailPanelWidth = 290, kDetailPanelHeight = 200;
constexpr const char* kTick = "showCountDownTime";
constexpr const char* kCount = "getStudentNum";
constexpr const char* kResend = "sendExamInstruction";

}  // namespace

const ClassInfo& TestDetailBoard::classInfo()
{
    static const ClassInfo info("TestDetailBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &TestDetailBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &TestDetailBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void TestDetailBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        loadContent();
        showBackBtn();
        setTitle("测验");
        showBarButton(BarSide::Right, BarButton::titled(kStartTitle));
    } else if (signal.is(LAYOUT_VIEWS())) {
        placeViews();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void TestDetailBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (BoardStack* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        start();
    }
}

void TestDetailBoard::loadContent()
{
    webView_ = make<WebView>();
    webView_->setDelegate(this);
    view()->addSubview(webView_);

    popView_ = make<View>();
    popView_->setBackgroundColor(Color::rgb(0, 0, 0, 0.3));
    popView_->setHidden(true);
    view()->addSubview(popView_);

    popBg_ = make<ImageView>();
    // Not the question's picture: that one draws a finish where this panel has its own button.
    popBg_->setImageNamed("test_countdown");
    popView_->addSubview(popBg_);

    countDown_ = make<Label>();
    countDown_->setFont(Font::system(50));
    countDown_->setTextColor(Color::hex(0x19A543));
    countDown_->setTextAlignment(TextAlignment::Center);
    popView_->addSubview(countDown_);

    done_ = make<Button>();
    done_->setTitle(kFinishTitle);
    done_->setTitle(kResultTitle, StateSelected);
    done_->setTitleColor(Color::white());
    done_->setBackgroundColor(Color::hex(0x19A543));
    done_->addAction(TouchUpInside, [this](Control&) { touchFinishBtn(); });
    popView_->addSubview(done_);

    label_ = make<Label>();
    label_->setFont(Font::system(16));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setBackgroundColor(Color::white());
    popView_->addSubview(label_);

    placeViews();
    webView_->loadRequest(pageAddress(testObj_));
}

// Again whenever the view's size changes: the view is first as tall as the main screen and
// then loses the bars' room, and a page laid out taller than it could never show its end.
void TestDetailBoard::placeViews()
{
    if (!webView_) return;
    const Rect bounds = view()->bounds();
    webView_->setFrame(bounds);
    popView_->setFrame(bounds);
    const Rect panel{MainScreen::width() / 2 - kDetailPanelWidth / 2, bounds.height / 2 - 50 - kDetailPanelHeight / 2,
                     kDetailPanelWidth, kDetailPanelHeight};
    popBg_->setFrame(panel);
    countDown_->setFrame({panel.x, panel.y + 31, panel.width, 77});
    done_->setFrame({panel.x + 72, panel.y + 138, 146, 48});
    label_->setFrame({panel.x, panel.maxY() + 10, panel.width, 30});
}

// ---- requests ----

// A row without its own examId is named by its id, on the page and in the start alike.
const Value& TestDetailBoard::examIdOf(const Value& record)
{
    return record["examId"].isNothing() ? record["id"] : record["examId"];
}

std::string TestDetailBoard::pageAddress(const Value& record)
{
    return ExamPageAddress::make(kPagePath, "examId", examIdOf(record));
}

// One start at a time: a second press while the first is on its way would begin a second run
// on the server that nothing ever finishes.
void TestDetailBoard::start()
{
    if (isTest_ || isStarting_) return;
    isStarting_ = true;
    // Over the page only: the bar's back button stays usable while the start is on its way.
    ToastCenter::shared().showLoading(kLoadingTip, view());
    sendStartRequest();
}

void TestDetailBoard::sendStartRequest()
{
    const Value& row = testObj_;
    const Value& lesson = row["courseSchedId"].isNothing() ? SocketData::sharedInstance().dictSocket() : row;
    ServerRequest::signedIn(this, kStartPath)
        .field("courseSchedId", lesson["courseSchedId"])
        .field("examId", examIdOf(row))
        .field("examTime", dictTestDetail_["examTime"])
        .send(kTagStart);
}

// Asked every second whatever became of the last one.
void TestDetailBoard::getStudentNum()
{
    auto request =
        ServerRequest::signedIn(this, kCountPath).field("examRecordId", dictTestDetail_["examRecordId"]).send(kTagCount);
    counts_.track(request, kTagCount, dictTestDetail_);
    performLater(kCount, 1.0, &TestDetailBoard::getStudentNum);
}

// No server message ever shows.
void TestDetailBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.outcome != ReplyHandler::Outcome::Pending) {
        if (request.tag() == kTagStart) isStarting_ = false;
        const Value countedRun = request.tag() == kTagCount ? counts_.take(request) : Value();
        if (reply.failed() && request.tag() == kTagCount) {
            showCountAlert();
        } else if (reply.failed()) {
            ReplyHandler::showNetworkAlert();
        } else {
            ReplyHandler::dismissTip();
            if (reply.succeeded() && request.tag() == kTagStart) handleStartReply(reply.envelope.result());
            // A count of an earlier run, late, would stand for this one.
            if (reply.succeeded() && request.tag() == kTagCount && isTest_ && countedRun.sameObject(dictTestDetail_))
                handleCountReply(reply.envelope.result());
        }
    }
}

// The poll goes on failing every second without network: one alert stands for all of them, or
// they would pile up over the finish button.
void TestDetailBoard::showCountAlert()
{
    ReplyHandler::dismissTip();
    if (countAlert_ && countAlert_->isVisible()) return;
    countAlert_ = AlertBox::showMessage(ReplyHandler::kNetworkAlert);
}

void TestDetailBoard::handleStartReply(const Value& result)
{
    // A run without its id could be neither counted nor finished: taken as refused.
    if (result["examRecordId"].isNothing()) return;
    dictTestDetail_ = result;
    isTest_ = true;
    showBarButton(BarSide::Right, BarButton::titled(kRunningTitle));
    navigationItem().setHidesBackButton(true);
    popView_->setHidden(false);
    // A negative duration would never count down to its end; one past the longest test, in
    // seconds, past what the count holds.
    countDownSecond_ = std::clamp(result["examTime"].toInt(), 0LL, kLongestTestMinutes) * 60;

    cancelPerform(kTick);
    performLater(kTick, 0, &TestDetailBoard::showCountDownTime);
    cancelPerform(kCount);
    performLater(kCount, 0, &TestDetailBoard::getStudentNum);
    cancelPerform(kResend);
    examDic_ = examInstruction(result, "1");
    performLater(kResend, 0, &TestDetailBoard::sendExamInstruction);
}

void TestDetailBoard::handleCountReply(const Value& result)
{
    const Value& counts = result[0];
    if (!counts.isDict()) return;
    label_->setTextColor(Color::rgb(255, 0, 0));
    label_->setText("已提交" + counts["successNum"].description() + "人，总" + counts["totalNum"].description() + "人");
}

// ---- the run ----

Value TestDetailBoard::examInstruction(const Value& startResult, const char* cmd)
{
    Value subject = Value::dict({{"cmd", cmd},
                                 {"examRecordId", startResult["examRecordId"]},
                                 {"examTime", startResult["examTime"]},
                                 {"startTime", "201500123"}});
    return Value::dict({{"STATUS", "0"}, {"FLAG", "3"}, {"SUBJECT", subject}});
}

std::string TestDetailBoard::countDownText(long long seconds) { return TimeText::hms(seconds); }

void TestDetailBoard::showCountDownTime()
{
    countDown_->setText(countDownText(countDownSecond_));
    if (countDownSecond_ <= 0) {
        if (!done_->isSelected()) touchFinishBtn();
        touchFinishBtn();
        return;
    }
    --countDownSecond_;
    performLater(kTick, 1.0, &TestDetailBoard::showCountDownTime);
}

void TestDetailBoard::sendExamInstruction()
{
    SocketData::sharedInstance().sendSocketData(examDic_);
    performLater(kResend, kResendInterval, &TestDetailBoard::sendExamInstruction);
}

void TestDetailBoard::touchFinishBtn()
{
    if (!done_->isSelected()) {
        cancelPerform(kResend);
        done_->setSelected(true);
        SocketData::sharedInstance().sendSocketData(examInstruction(dictTestDetail_, "2"));
        return;
    }
    endRun();
}

void TestDetailBoard::endRun()
{
    done_->setSelected(false);
    popView_->setHidden(true);
    showBarButton(BarSide::Right, BarButton::titled(kStartTitle));
    isTest_ = false;
    cancelPerform(kTick);
    cancelPerform(kCount);
    cancelPerform(kResend);

    auto result = InterfaceResource::main().instantiate<HistoryTestDetailBoard>("HistoryTestDetailBoard");
    BoardStack* s = stack();
    if (!result || !s) return;
    result->setDict(testObj_);
    result->setStrExamRecordId(dictTestDetail_["examRecordId"].toText());
    s->push(result, true);
}

// A pending call holds the screen on purpose: a run left behind goes on to its end.
void TestDetailBoard::performLater(const char* call, double delaySeconds, void (TestDetailBoard::*method)())
{
    RunLoop::main().performAfter(shared_from_this(), call, {}, seconds(delaySeconds),
                                 [this, method](const Value&) { (this->*method)(); });
}

void TestDetailBoard::cancelPerform(const char* call) { RunLoop::main().cancelPerform(shared_from_this().get(), call); }

// ---- the page ----

void TestDetailBoard::webViewDidFinishLoad(WebView&) { ToastCenter::shared().dismiss(); }

void TestDetailBoard::webViewDidFailLoad(WebView&, const std::string&) { ToastCenter::shared().dismiss(); }
