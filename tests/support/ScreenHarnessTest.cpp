/*
 * Tests the harness itself against a small sample screen, SendBoard, which boot() puts at the root
 * of the "main" stack. Its button posts the field's text to the simulator's HTTP server. The reply
 * comes back to the board as a tip on success or as an alert with a retry button on failure. The
 * tests check the data folder and host set-up, the tip's timing on the test clock, waiting for
 * replies that are delayed or stalled, reading and pressing alerts, and the failure messages a
 * harness step gives when it cannot act.
 */
#include "support/ScreenHarness.h"

#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AppSettings.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

#include <gtest/gtest-spi.h>

#include <chrono>
#include <filesystem>

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Written as the path after the base address. The scripts, requestsTo() and the posted URL all use
// it, so all three must match.
constexpr const char* kSampleSendPath = "app/sample/send.action";

// A screen with an input and a "发送" button that posts the input to the platform host: a tip
// when the reply comes, an alert offering another try when it fails.
class SendBoard : public ScreenBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Builds the views only on CREATE_VIEWS; every other signal passes through untouched.
    void handleUISignal_ScreenBoard(UISignal& signal)
    {
        if (!signal.is(CREATE_VIEWS())) return;
        setTitle("留言");
        field = view()->addSubview(make<TextField>(Rect{20, 80, 280, 36}));
        auto button = make<Button>(Rect{20, 140, 280, 44});
        button->setTitle("发送");
        // The target runs on TouchUpInside, which is what tapText("发送") ends in.
        button->addTarget(this, &SendBoard::send, TouchUpInside);
        view()->addSubview(button);
    }

    void send()
    {
        // The host is the one the harness points at the simulator (the first test checks it). The
        // board passes itself to the request, so the reply is handed to this board's
        // handleRequest.
        FormRequest::post(this, AppSettings::platformHost() + kSampleSendPath)->addField("text", field->text()).send();
    }

    void handleRequest(FormRequest& request) override
    {
        if (request.succeeded()) ToastCenter::shared().showMessage("已发送");
        // A request that neither succeeded nor failed shows nothing.
        if (!request.failed()) return;
        // The cancel title comes first, so "确定" is button 0 and "重试" is button 1; the handler's
        // index 1 is the retry.
        auto alert = make<AlertView>("提示", "发送失败", "确定", std::vector<std::string>{"重试"});
        // The alert may outlive the board. The weak reference keeps the handler from holding the
        // board alive and makes a late retry do nothing.
        WeakRef<SendBoard> weak(this);
        alert->setHandler([weak](AlertView&, int index) {
            if (index == 1 && weak.get()) weak.get()->send();
        });
        alert->show();
    }

    // Null until CREATE_VIEWS has built the views.
    TextField* field = nullptr;
};

const ClassInfo& SendBoard::classInfo()
{
    // Registers the handler under the "ScreenBoard" key, with ScreenBoard's info as the parent.
    static const ClassInfo info("SendBoard", &ScreenBoard::classInfo(),
                                {handler("ScreenBoard", &SendBoard::handleUISignal_ScreenBoard)});
    return info;
}

// The one failure the action reports, or what went otherwise.
std::string failureOf(const std::function<void()>& action)
{
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Failures raised on this thread while the action runs are caught into `failures` instead
        // of being reported. The failures the tests expect therefore do not fail the test.
        action();
    }
    // Zero or several failures become a count, which matches no expected message and is printed by
    // the caller's EXPECT.
    if (failures.size() != 1) return std::to_string(failures.size()) + " failures";
    return failures.GetTestPartResult(0).message();
}

// Boots straight into the sample screen, as an application's start-up would.
class ScreenHarnessTest : public ScreenHarness {
protected:
    void boot() override
    {
        // The base boot() runs first so that window_ exists before the screen is put on it.
        ScreenHarness::boot();
        screen = make<SendBoard>();
        showScreen(screen);
    }

    std::shared_ptr<SendBoard> screen;
};

TEST_F(ScreenHarnessTest, RunsInItsOwnFolderAgainstTheSimulator)
{
    // rfind(prefix, 0) == 0 holds only when the data folder lies under the system temp directory.
    EXPECT_EQ(dataDir().rfind(std::filesystem::temp_directory_path().string(), 0), 0u) << dataDir();
    EXPECT_EQ(AppSettings::platformHost(), sim().baseUrl());
    ASSERT_NE(sim().gateway(), nullptr);
    ASSERT_NE(sim().classroom(), nullptr);
    EXPECT_EQ(CastPorts::current().gatewayPort, sim().gateway()->port());
    EXPECT_EQ(visibleScreen(), screen.get());
    ASSERT_NE(topStack(), nullptr);
    EXPECT_EQ(topStack()->name(), "main");
    // Shows the dump's line format: class, then the frame as (x,y,w,h), then the text in quotes.
    EXPECT_NE(screenDump().find("Button (20,140,280,44) \"发送\""), std::string::npos) << screenDump();
}

TEST_F(ScreenHarnessTest, TapSendsTheRequestAndTheReplysTipClosesAfterOneSecond)
{
    sim().http().script(kSampleSendPath, SimScript::replyWith(SimReply::json(R"({"ERRCODE":"0"})")));
    // The space and the "&" check that the field reaches the server intact through form encoding.
    type(*screen->field, "今天 & 明天");
    tapText("发送");
    // The reply lands only while pumpUntil runs; the test clock stands still meanwhile, so the
    // tip's second starts when it shows.
    ASSERT_TRUE(pumpUntil([&] { return !tipText().empty(); }));
    EXPECT_EQ(tipText(), "已发送");
    auto requests = requestsTo(kSampleSendPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("text"), "今天 & 明天");

    // At 0.9 s the tip is still up, and at 1.0 s it is gone, so it closes after exactly one second
    // of test time.
    advance(0.9);
    EXPECT_EQ(tipText(), "已发送");
    advance(0.1);
    EXPECT_EQ(tipText(), "");
}

// Replies come in real time: a request that has arrived may be answered much later.
TEST_F(ScreenHarnessTest, WaitingForARequestEndsOnceItsReplyWasHandledUnlessTheReplyIsHeld)
{
    const SimReply sent = SimReply::json(R"({"ERRCODE":"0"})");
    // A 300 ms real-time delay: waitForRequestsTo must not return on the request's arrival alone,
    // so the tip is expected right after it.
    sim().http().script(kSampleSendPath, SimScript::replyWith(sent).after(std::chrono::milliseconds(300)));
    tapText("发送");
    ASSERT_TRUE(waitForRequestsTo(kSampleSendPath, 1));
    EXPECT_EQ(tipText(), "已发送");
    EXPECT_TRUE(repliesHandled());
    // Closes the first tip so that the second half starts with none showing.
    advance(1);

    // The stalled reply is held. repliesHandled() stays true because stalled requests do not
    // count, and no tip shows.
    sim().http().script(kSampleSendPath, SimScript::replyWith(sent).stallFirst());
    tapText("发送");
    ASSERT_TRUE(waitForRequestsTo(kSampleSendPath, 2));
    EXPECT_EQ(tipText(), "");
    EXPECT_TRUE(repliesHandled());
    sim().http().releaseStalls();
    // Once released, the reply still needs pumping before it is handled.
    ASSERT_TRUE(pumpUntil([&] { return !tipText().empty(); }));
    EXPECT_EQ(tipText(), "已发送");
    EXPECT_TRUE(repliesHandled());
}

TEST_F(ScreenHarnessTest, FailureAlertIsReadAndItsButtonsPressed)
{
    // always() makes the retry get the same 503 reply, so a second alert follows.
    sim().http().script(kSampleSendPath, SimScript::replyWith(SimReply::text("<html>busy</html>", "text/html", 503)).always());
    tapText("发送");
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertTitle(), "提示");
    EXPECT_EQ(alertMessage(), "发送失败");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定", "重试"}));

    // Pressing the button closes the alert at once. The retry's failure then brings a new alert,
    // which makes two requests in all.
    pressAlertButton("重试");
    EXPECT_EQ(shownAlert(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(requestsTo(kSampleSendPath).size(), 2u);
    pressAlertButton("确定");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(visibleScreen(), screen.get());
}

TEST_F(ScreenHarnessTest, WhatCannotBeDoneFailsClearly)
{
    // Two labels with the same text and frame make tapText find two matches. Interaction is
    // enabled so that they would take a tap.
    for (const char* text : {"重复", "重复"}) {
        auto label = make<Label>(Rect{20, 200, 100, 20});
        label->setText(text);
        label->setUserInteractionEnabled(true);
        screen->view()->addSubview(label);
    }
    auto hidden = make<Button>(Rect{20, 300, 100, 40});
    hidden->setTitle("隐藏");
    // Hidden views count as not shown, both for tapText (no match) and for tap(view).
    hidden->setHidden(true);
    screen->view()->addSubview(hidden);

    struct Case {
        std::function<void()> action;
        const char* says;
    };
    const std::vector<Case> cases{
        {[&] { tapText("无此按钮"); }, "cannot tap \"无此按钮\": no view shows it"},
        {[&] { tapText("重复"); }, "cannot tap \"重复\": 2 views show it"},
        {[&] { tapText("隐藏"); }, "cannot tap \"隐藏\": no view shows it"},
        {[&] { tap(*hidden); }, "cannot tap Button \"隐藏\": it is not shown"},
        {[&] { pressAlertButton("确定"); }, "cannot press \"确定\": no alert shows"},
    };
    for (const Case& c : cases) {
        std::string failure = failureOf(c.action);
        EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
    }
    EXPECT_TRUE(requestsTo(kSampleSendPath).empty());
}

TEST_F(ScreenHarnessTest, AlertButtonNotOnTheAlertFailsClearly)
{
    // Clears any earlier alert so that this one is the topmost shown.
    AlertView::dismissAll();
    auto alert = make<AlertView>("提示", "发送失败", "确定");
    alert->show();
    std::string failure = failureOf([&] { pressAlertButton("重试"); });
    EXPECT_NE(failure.find("cannot press \"重试\" on the alert \"提示\": its buttons are \"确定\""), std::string::npos)
        << failure;
    // A failed press leaves the alert up.
    EXPECT_EQ(shownAlert(), alert.get());
}

}  // namespace
