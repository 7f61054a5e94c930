/*
 * Gives the account screen tests their shared start and helpers. Every test begins with a school
 * whose service URL is the simulator and with a signed-in teacher record in LoginStore. Screens
 * are pushed over a BaseBoard first screen, and navigation bar buttons are tapped with the back
 * move run out. Simulator replies are scripted as text or as stalled JSON. The requests the
 * simulator received are read back by path: the last one, or an empty SimRequest when none came.
 */
#include "login/AccountScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/BaseBoard.h"
#include "core/LoginStore.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/Window.h"

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

void AccountScreenHarness::SetUp()
{
    ScreenHarness::SetUp();
    // Because the login is stored in SetUp, each test begins signed in. Tests that need a
    // signed-out state undo it, as AppealBoardTest does with setHasLogin(false).
    storeLogin();
}

void AccountScreenHarness::storeLogin(const std::string& verificationType)
{
    LoginStore::setSchool(Value::dict({{"schoolId", "1001"},
                                       {"schoolName", "示范实验学校"},
                                       {"schoolServiceURL", sim().baseUrl()},
                                       {"verificationType", verificationType},
                                       {"verificationUrl", ""}}));
    // The record holds kUserId, kSessionId and kPhone, which tests compare the sent requests and
    // the stored phone against.
    LoginStore::replaceOwnRecord(Value::dict({{"id", kUserId},
                                              {"sessionId", kSessionId},
                                              {"phone", kPhone},
                                              {"nickName", "张老师"},
                                              {"picUrl", ""},
                                              {"friendAuth", "1"},
                                              {"searchAuth", "0"},
                                              {"noteAuth", "1"},
                                              {"classes", Value::array({1, 2})}}));
    LoginStore::setTeacher(true);
    LoginStore::setHasLogin(true);
}

Value AccountScreenHarness::storedRecord() const { return LoginStore::ownRecord(); }

void AccountScreenHarness::pushOverFirst(const std::shared_ptr<ViewController>& screen)
{
    BoardStack* stack = showScreen(make<BaseBoard>());
    // layoutAll sets frames at once, so tests can read and tap views straight after the push.
    stack->push(screen, false);
    Window::layoutAll();
}

ViewController* AccountScreenHarness::firstScreen() const
{
    BoardStack* stack = topStack();
    // Returns null when no stack is in front.
    return stack ? stack->firstViewController() : nullptr;
}

void AccountScreenHarness::tapBack()
{
    Button* back = topStack()->naviBar()->leftButton();
    // ASSERT_NE in a void helper returns only from the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_NE(back, nullptr);
    tap(*back);
    // Only the back tap waits out kPushDuration; tapRightBarButton leaves any move to the caller.
    advance(BoardStack::kPushDuration);
}

void AccountScreenHarness::tapRightBarButton()
{
    Button* right = topStack()->naviBar()->rightButton();
    ASSERT_NE(right, nullptr);
    tap(*right);
}

// Advances exactly the tip's close delay, unlike AccountFlowHarness::press, which adds 0.1 s.
void AccountScreenHarness::letTipClose() { advance(ToastCenter::kCloseAfter); }

void AccountScreenHarness::replyText(const std::string& path, const std::string& text)
{
    sim().http().script(path, SimScript::replyWith(SimReply::text(text)));
}

void AccountScreenHarness::stallReply(const std::string& path, const Value& body)
{
    // stallFirst holds the first reply on this path until releaseStalls is called.
    sim().http().script(path, SimScript::replyWith(SimReply::json(JsonCodec::serialize(body))).stallFirst());
}

void AccountScreenHarness::releaseStalls() { sim().http().releaseStalls(); }

schoolsim::SimRequest AccountScreenHarness::lastRequestTo(const std::string& path) const
{
    auto requests = requestsTo(path);
    // A path with no requests gives a default SimRequest instead of reading from an empty vector.
    return requests.empty() ? schoolsim::SimRequest() : requests.back();
}

std::vector<std::string> AccountScreenHarness::fieldNames(const schoolsim::SimRequest& request)
{
    return request.fieldNames();
}
