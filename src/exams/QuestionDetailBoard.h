#pragma once

#include "core/BaseBoard.h"
#include "exams/QuestionDoingViewDelegate.h"
#include "platform/base/Value.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>

namespace platform {
class WebView;
}

class QuestionDoingView;

// One question in class: its page from the school server, and its asking: the ask request, the
// start instruction to the classroom, a count-up over the whole window until the teacher
// finishes, the finish instruction, and 5 s later the students' answers (the answers list of a
// subjective question, else the question's result).
class QuestionDetailBoard : public BaseBoard, public platform::WebViewDelegate, public QuestionDoingViewDelegate {
public:
    ~QuestionDetailBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagAsk = 9527;
    static constexpr int kSubjectiveType = 3;
    static constexpr const char* kPagePath = "app/question/teacher_get_question_detail.action";
    static constexpr const char* kAskPath = "app/question/teacher_send_question_ask.action";
    static constexpr const char* kLoadingTip = "正在加载";
    static constexpr const char* kSubmittingTip = "正在提交";
    static constexpr const char* kStartTitle = "开始";
    static constexpr double kResultDelay = 5.0;

    // Where an asking stands; "开始" starts one only while idle.
    enum class Phase { Idle, Asking, Running, Submitting };

    // The question, a bank's row as it came.
    void loadDetailFromObj(platform::Value record) { questionObj_ = std::move(record); }
    const platform::Value& questionObj() const { return questionObj_; }
    void setQuestionObj(platform::Value record) { questionObj_ = std::move(record); }
    QuestionDoingView* qdView() const { return qdView_.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void didDoingFinished() override;
    void beginQuestion();
    void sendAskQuestion();
    void showResultPage();

    // The question instruction to the classroom.
    static platform::Value questionInstruction(const char* cmd, const platform::Value& questionRecordId,
                                               const platform::Value& questionType);
    // The page of a question row.
    static std::string pageAddress(const platform::Value& record);

    const platform::Value& dictQ() const { return dictQ_; }
    Phase phase() const { return phase_; }
    platform::WebView* qWebView() const { return qWebView_.get(); }

private:
    void loadContent();
    void ask();
    void handleAskReply(const platform::Value& result);
    void setRightTitle(const char* title);

    platform::Value questionObj_;
    platform::Value dictQ_;
    std::shared_ptr<QuestionDoingView> qdView_;
    std::shared_ptr<platform::WebView> qWebView_;
    Phase phase_ = Phase::Idle;
    // The screen is kept while its question runs, until its answers are on their way: taken
    // off its stack then, its count-up over the window still lets the user finish it. Nothing
    // holds it before the ask's reply: a screen left then goes, and its ask with it.
    static constexpr const char* kRunHold = "keepWhileRunning";
};
