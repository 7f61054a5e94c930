#include "exams/QuestionDetailBoard.h"

#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "exams/ExamPageAddress.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/QuestionDoingView.h"
#include "exams/SubjectiveQuestionResultViewController.h"
#include "core/SocketData.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

using namespace platform;

QuestionDetailBoard::~QuestionDetailBoard()
{
    if (qWebView_) qWebView_->setDelegate(nullptr);
    // An overlay left on the window must neither count on nor call a screen that is gone.
    if (qdView_) {
        qdView_->setDelegate(nullptr);
        qdView_->finishDoing();
        qdView_->removeFromSuperview();
    }
}

const ClassInfo& QuestionDetailBoard::classInfo()
{
    static const ClassInfo info("QuestionDetailBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &QuestionDetailBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &QuestionDetailBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void QuestionDetailBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        loadContent();
        showBackBtn();
        setTitle("提问");
        setRightTitle(kStartTitle);
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    } else if (signal.is(DELETE_VIEWS())) {
        if (qWebView_) qWebView_->setDelegate(nullptr);
    }
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void QuestionDetailBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (BoardStack* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        ask();
    }
}

void QuestionDetailBoard::setRightTitle(const char* title) { showBarButton(BarSide::Right, BarButton::titled(title)); }

void QuestionDetailBoard::loadContent()
{
    qWebView_ = make<WebView>(view()->bounds());
    // The view loses the bars' room after it is built: the page follows, or its end would
    // lie out of reach.
    qWebView_->setAutoresizingMask(FlexibleSize);
    qWebView_->setDelegate(this);
    view()->addSubview(qWebView_);
    if (questionObj_.isDict()) qWebView_->loadRequest(pageAddress(questionObj_));
}

std::string QuestionDetailBoard::pageAddress(const Value& record)
{
    return ExamPageAddress::make(kPagePath, "questionId", record["id"]);
}

// ---- asking ----

// One asking at a time, from the press to its answers: a second one would lay a second overlay
// and push a second answers screen.
void QuestionDetailBoard::ask()
{
    if (phase_ != Phase::Idle) return;
    phase_ = Phase::Asking;
    sendAskQuestion();
    // Over the page only: the bar's back button stays usable while the ask is on its way.
    ToastCenter::shared().showLoading(kLoadingTip, view());
}

void QuestionDetailBoard::sendAskQuestion()
{
    ServerRequest::signedIn(this, kAskPath)
        .field("questionId", questionObj_["id"])
        .field("courseSchedId", SocketData::sharedInstance().dictSocket()["courseSchedId"])
        .send(kTagAsk);
}

// No server message ever shows.
void QuestionDetailBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.outcome != ReplyHandler::Outcome::Pending && request.tag() == kTagAsk) {
        if (phase_ == Phase::Asking) phase_ = Phase::Idle;
        if (reply.failed()) {
            ReplyHandler::showNetworkAlert();
        } else {
            ReplyHandler::dismissTip();
            if (reply.succeeded()) handleAskReply(reply.envelope.result());
        }
    }
}

void QuestionDetailBoard::handleAskReply(const Value& result)
{
    // An asking without its id could be neither finished nor answered: taken as refused.
    if (result["questionRecordId"].isNothing()) return;
    dictQ_ = result;
    SocketData::sharedInstance().sendSocketData(questionInstruction("1", result["questionRecordId"], result["questionType"]));
    beginQuestion();
}

Value QuestionDetailBoard::questionInstruction(const char* cmd, const Value& questionRecordId, const Value& questionType)
{
    Value subject = Value::dict({{"cmd", cmd},
                                 {"questionRecordId", questionRecordId},
                                 {"questionType", questionType},
                                 {"startTime", "201500123"}});
    return Value::dict({{"STATUS", "0"}, {"FLAG", "4"}, {"SUBJECT", subject}});
}

// The overlay lies on the window, over the bars and the page.
void QuestionDetailBoard::beginQuestion()
{
    phase_ = Phase::Running;
    keepAlive(kRunHold);
    Window* window = Window::keyWindow();
    qdView_ = make<QuestionDoingView>(window ? window->bounds() : MainScreen::bounds());
    qdView_->setDelegate(this);
    if (window) window->addCover(qdView_);
    qdView_->startDoing();
    setRightTitle("");
}

void QuestionDetailBoard::didDoingFinished()
{
    phase_ = Phase::Submitting;
    if (qdView_) qdView_->removeFromSuperview();
    qdView_.reset();
    setRightTitle(kStartTitle);
    SocketData::sharedInstance().sendSocketData(
        questionInstruction("2", dictQ_["questionRecordId"], questionObj_["questionType"]));
    ToastCenter::shared().showLoading(kSubmittingTip, view());
    // The pending call holds the screen until the answers open.
    RunLoop::main().performAfter(shared_from_this(), "showResultPage", {}, seconds(kResultDelay),
                                 [this](const Value&) { showResultPage(); });
    letGo(kRunHold);
}

void QuestionDetailBoard::showResultPage()
{
    ToastCenter::shared().dismiss();
    phase_ = Phase::Idle;
    std::shared_ptr<ViewController> result;
    if (questionObj_["questionType"].toInt() == kSubjectiveType) {
        auto answers = InterfaceResource::main().instantiate<SubjectiveQuestionResultViewController>(
            "SubjectiveQuestionResultViewController");
        if (answers) {
            answers->setDictQuestion(dictQ_);
            answers->setStrQuestionId(dictQ_["questionRecordId"].toText());
        }
        result = answers;
    } else {
        auto detail = InterfaceResource::main().instantiate<HistoryQuestionDetailBoard>("HistoryQuestionDetailBoard");
        if (detail) detail->setDict(dictQ_);
        result = detail;
    }
    if (BoardStack* s = stack(); s && result) s->push(result, true);
}
