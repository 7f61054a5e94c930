#include "login/AccountFlowHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "messaging/MessageRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace platform;

namespace {

// The first screen of the first-use stack, standing in for the role choice.
class FirstScreen : public ScreenBoard {
public:
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("FirstScreen", &ScreenBoard::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace

void AccountFlowHarness::SetUp()
{
    MainBoard::resetSharedInstance();
    MessageRequest::resetSharedInstance();
    ScreenHarness::SetUp();
    // The stored school has the default verification type "0" and the simulator's base URL as its
    // service address.
    LoginStore::setSchool(school());
}

void AccountFlowHarness::TearDown()
{
    // The shared instances are reset after the base teardown as well as before setup, so neither
    // carries state into the next test.
    ScreenHarness::TearDown();
    MainBoard::resetSharedInstance();
    MessageRequest::resetSharedInstance();
}

Value AccountFlowHarness::school(const std::string& verificationType)
{
    return Value::dict({{"schoolId", "1001"},
                        {"schoolName", "示范实验学校"},
                        {"schoolServiceURL", sim().baseUrl()},
                        {"verificationType", verificationType},
                        {"verificationUrl", "http://verify.example/"}});
}

void AccountFlowHarness::storeOtherLogin()
{
    LoginStore::replaceOwnRecord(Value::dict({{"id", "77"}, {"sessionId", "s-77"}}));
    LoginStore::setHasLogin(true);
}

void AccountFlowHarness::openOnStack(std::shared_ptr<ViewController> screen)
{
    // FirstScreen becomes the bottom of the stack and the screen under test sits on top of it. The
    // clock is then advanced so that the push has ended before the test looks.
    BoardStack* stack = showScreen(make<FirstScreen>());
    stack->push(screen, false);
    finishAnimations();
}

// Shorter than a second, so that countdowns do not move.
void AccountFlowHarness::finishAnimations()
{
    // The extra 0.05 s puts the clock just past the end of the push. layoutAll then gives views
    // their final frames before tests read or tap them.
    advance(BoardStack::kPushDuration + 0.05);
    Window::layoutAll();
}

std::vector<TextField*> AccountFlowHarness::fields() const
{
    std::vector<TextField*> found;
    ViewController* screen = visibleScreen();
    // With no screen in front the list is empty, so field() throws out_of_range for any index.
    if (!screen) return found;
    for (View* view : ViewQuery::allOfClass(*screen->view(), "TextField"))
        found.push_back(static_cast<TextField*>(view));
    // The query goes front to back; a reader goes top to bottom.
    std::sort(found.begin(), found.end(), [](TextField* a, TextField* b) {
        Rect ra = a->screenFrame(), rb = b->screenFrame();
        // Ties on y fall back to x, so fields on one row read left to right. For example, frames
        // at (x 20, y 100) and (x 10, y 100) sort with the x 10 field first.
        return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
    });
    return found;
}

TextField& AccountFlowHarness::field(size_t index) const
{
    auto all = fields();
    // The message names the index that was asked for, which tells a failing test how many fields
    // it expected.
    if (index >= all.size()) throw std::out_of_range("the screen has no text field " + std::to_string(index));
    return *all[index];
}

void AccountFlowHarness::paste(size_t index, const std::string& text) { field(index).setText(text); }

void AccountFlowHarness::press(const std::string& text)
{
    // Only a Message tip is waited out: the clock moves 0.1 s past the tip's close delay. Tips of
    // other kinds are not waited for before the tap.
    if (ToastCenter::shared().kind() == ToastCenter::Kind::Message) advance(ToastCenter::kCloseAfter + 0.1);
    Window::layoutAll();
    tapText(text);
}

void AccountFlowHarness::stallThenReply(const std::string& path, const Value& body)
{
    // stallFirst holds only the first reply on this path until the stalls are released. The body
    // is serialized to JSON text before it is scripted.
    sim().http().script(
        path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body))).stallFirst());
}

ToastCenter::Kind AccountFlowHarness::tipKind() const
{
    // The kind is read only while a tip is showing; otherwise None is returned.
    return ToastCenter::shared().isShowing() ? ToastCenter::shared().kind() : ToastCenter::Kind::None;
}
