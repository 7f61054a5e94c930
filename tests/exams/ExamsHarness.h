#pragma once

// The banks and run screens of tests and questions as the teacher meets them: signed in (the
// user's subject "02" 数学), class started against the simulator's classroom peer, a bank's tab
// opened from the in-class tab bar.
#include "support/AppHarness.h"

#include "ClassroomPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"

#include "core/LoginStore.h"
#include "exams/BankBoard.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/HistoryTestDetailBoard.h"
#include "exams/QuestionBoard.h"
#include "exams/QuestionDetailBoard.h"
#include "exams/QuestionDoingView.h"
#include "exams/SubjectiveQuestionResultViewController.h"
#include "exams/TestBoard.h"
#include "exams/TestDetailBoard.h"
#include "inclass/ListenMainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

namespace examtest {

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

inline constexpr double kTabY = 543, kQuestionTabX = 96, kTestTabX = 224;

inline Value examOk(const Value& result) { return Value::dict({{"STATUS", 0}, {"result", result}}); }
inline Value examStatus(int value) { return Value::dict({{"STATUS", value}, {"ERRMSG", "服务器说明"}}); }

class ExamsTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        signIn();
        LoginStore::patchOwnRecord("priSubject", "02");
        LoginStore::patchOwnRecord("priSubjectName", "数学");
    }

    // Class started, every reply of the start handled.
    void startInClass(bool launch = true)
    {
        if (launch) startApp();
        ASSERT_TRUE(enterClass(lesson(12)));
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        advance(1);
    }
    static BankBoard* bankOf(bool tests)
    {
        return dynamic_cast<BankBoard*>(
            TabRouter::shared().screenFor(tests ? ListenMainBoard::TAB_3() : ListenMainBoard::TAB_1()));
    }
    // The bank's tab opened; its first lists (catalogue, lesson's, school's) answered.
    BankBoard& openBank(bool tests)
    {
        const char* school = tests ? TestBoard::kKind.schoolPath : QuestionBoard::kKind.schoolPath;
        const size_t before = requestsTo(school).size();
        tapAt(tests ? kTestTabX : kQuestionTabX, kTabY);
        EXPECT_TRUE(waitForRequestsTo(school, before + 1));
        EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        Window::layoutAll();
        return *bankOf(tests);
    }
    void selectPane(const std::string& title)
    {
        ASSERT_NE(tapText(title), nullptr) << title;
        advance(0.5);
    }
    // Taps the row showing this name; the run screen is pushed and its page has loaded.
    template <class Screen>
    Screen& openRow(const std::string& name)
    {
        Window::layoutAll();
        EXPECT_NE(tapText(name), nullptr) << name;
        advance(BoardStack::kPushDuration);
        auto* screen = dynamic_cast<Screen*>(visibleScreen());
        EXPECT_NE(screen, nullptr) << name;
        EXPECT_TRUE(pumpUntil([&] { return repliesHandled() && !pageLoading(); }));
        Window::layoutAll();
        return *screen;
    }
    bool pageLoading() const
    {
        if (auto* test = dynamic_cast<TestDetailBoard*>(visibleScreen())) return test->webView()->isLoading();
        if (auto* question = dynamic_cast<QuestionDetailBoard*>(visibleScreen()))
            return question->qWebView()->isLoading();
        return false;
    }
    void pressRightButton(ViewController& screen)
    {
        Button* right = screen.navigationController()->naviBar()->rightButton();
        ASSERT_NE(right, nullptr);
        tap(*right);
    }

    // The simulator's held replies to the path let go this long (test clock) from now, and sent.
    void releaseStallsAfter(const std::string& path, double seconds)
    {
        advance(seconds);
        sim().http().releaseStalls();
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(path) == 0; }));
    }

    // The classroom's instructions of this flag ("3" tests, "4" questions), "GID" left out.
    std::vector<Value> instructions(const char* flag)
    {
        std::vector<Value> out;
        for (auto& piece : classroom().messages()) {
            if (piece.kind != schoolsim::ClassroomMessage::Kind::Message) continue;
            Value message = JsonCodec::parse(piece.bytes);
            if (message["FLAG"].toText() != flag) continue;
            message.set("GID", Value());
            out.push_back(message);
        }
        return out;
    }
    std::vector<Value> waitForInstructions(const char* flag, size_t n)
    {
        EXPECT_TRUE(pumpUntil([&] { return instructions(flag).size() >= n; })) << n;
        pumpFor(50);
        return instructions(flag);
    }
    static std::vector<std::string> commands(const std::vector<Value>& messages)
    {
        std::vector<std::string> out;
        for (const Value& m : messages) out.push_back(m["SUBJECT"]["cmd"].toText());
        return out;
    }
};

}  // namespace examtest
