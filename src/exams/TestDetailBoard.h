#pragma once

#include "core/BaseBoard.h"
#include "core/RequestSubjects.h"
#include "platform/base/Value.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>

namespace platform {
class AlertBox;
class Button;
class ImageView;
class Label;
class WebView;
}  // namespace platform

// One test in class: its page from the school server, and its run: the start request, the
// start instruction to the classroom (at once and every 30 s), a count-down of the test's
// minutes, the count of students who have submitted (asked every second), and a finish button
// pressed twice: the finish instruction, then the results.
//
// A run does not stop when the screen is left: its pending calls hold the screen until the
// count-down ends it (the results then open nowhere). Nothing holds it before the start's
// reply: a screen left then goes, and its start with it.
class TestDetailBoard : public BaseBoard, public platform::WebViewDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagStart = 9532, kTagCount = 20000;
    static constexpr const char* kPagePath = "app/exam/teacher_get_exam_detail.action";
    static constexpr const char* kStartPath = "app/exam/teacher_send_exam_ask.action";
    static constexpr const char* kCountPath = "app/exam/get_exam_count_num.action";
    static constexpr const char* kLoadingTip = "正在加载";
    static constexpr const char* kStartTitle = "开始测验";
    static constexpr const char* kRunningTitle = "测验中...";
    static constexpr const char* kFinishTitle = "结束测验";
    static constexpr const char* kResultTitle = "查看结果";
    static constexpr double kResendInterval = 30.0;

    // The test to run, a bank's row as it came.
    void loadDetailFromDic(platform::Value record) { testObj_ = std::move(record); }
    const platform::Value& testObj() const { return testObj_; }
    void setTestObj(platform::Value record) { testObj_ = std::move(record); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // The finish button: first the finish instruction, then the end of the run.
    void touchFinishBtn();

    bool webViewShouldStartLoad(platform::WebView&, const std::string&) override { return true; }
    void webViewDidFinishLoad(platform::WebView&) override;
    void webViewDidFailLoad(platform::WebView&, const std::string&) override;

    // The instruction of a run to the classroom.
    static platform::Value examInstruction(const platform::Value& startResult, const char* cmd);
    // Seconds as "hh:mm:ss", the hours not capped.
    static std::string countDownText(long long seconds);
    // The page of a test row.
    static std::string pageAddress(const platform::Value& record);
    static const platform::Value& examIdOf(const platform::Value& record);

    const platform::Value& dictTestDetail() const { return dictTestDetail_; }
    const platform::Value& examDic() const { return examDic_; }
    bool isTest() const { return isTest_; }
    bool isStarting() const { return isStarting_; }
    long long countDownSecond() const { return countDownSecond_; }
    platform::WebView* webView() const { return webView_.get(); }
    platform::View* popView() const { return popView_.get(); }
    platform::Label* countDown() const { return countDown_.get(); }
    platform::Button* done() const { return done_.get(); }
    platform::Label* label() const { return label_.get(); }

private:
    void loadContent();
    void placeViews();
    void start();
    void sendStartRequest();
    void handleStartReply(const platform::Value& result);
    void handleCountReply(const platform::Value& result);
    void showCountAlert();
    void endRun();

    // The three chains of a run, each a delayed call that schedules itself again.
    void showCountDownTime();
    void getStudentNum();
    void sendExamInstruction();
    void performLater(const char* call, double delaySeconds, void (TestDetailBoard::*method)());
    void cancelPerform(const char* call);

    platform::Value testObj_;
    platform::Value dictTestDetail_;
    platform::Value examDic_;
    bool isTest_ = false;
    bool isStarting_ = false;
    long long countDownSecond_ = 0;
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::View> popView_;
    std::shared_ptr<platform::ImageView> popBg_;
    std::shared_ptr<platform::Label> countDown_;
    std::shared_ptr<platform::Button> done_;
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::AlertBox> countAlert_;
    // The run each count request asked about.
    RequestSubjects counts_;
};
