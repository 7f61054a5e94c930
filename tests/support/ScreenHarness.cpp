/*
 * Runs each screen test against a fresh window, a temporary data folder and a school simulator
 * that answers the app's network traffic. SetUp resets the run loop and interface state, notes
 * transfers already in flight, points the app's data folder, platform host and cast ports at the
 * folder and the simulator, and makes the window key. TearDown prints the screen if the test
 * failed and restores the saved settings. Between them, helpers find views by the text they show,
 * tap and type as a user would, script the simulator's replies and pump the main run loop until a
 * condition holds or a guard runs out. Where an action cannot be done, the test fails with a
 * pointer to the screen dump.
 */
#include "support/ScreenHarness.h"

#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "support/HangGuard.h"
#include "core/shell/ShellNavigation.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AppSettings.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/base/TempFolder.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/OffLoopJson.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "platform/web/PageBuilder.h"

#include <algorithm>
#include <cstdio>
#include <map>

using namespace platform;

namespace {

// A button's title label shows the button's own text: of views showing a text, only those not
// inside another of them count, so one button is one match.
std::vector<View*> outermost(std::vector<View*> views)
{
    // A button whose title label shows the same text has that label as a descendant, so the label
    // is dropped and the button alone stays. Every pair of views is compared.
    std::vector<View*> kept;
    for (View* view : views) {
        bool inner = std::any_of(views.begin(), views.end(),
                                 [&](View* other) { return other != view && view->isDescendantOf(other); });
        if (!inner) kept.push_back(view);
    }
    return kept;
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

const char* kSeeDump = " (the screen is printed below)";

}  // namespace

ScreenHarness::ScreenHarness() = default;
ScreenHarness::~ScreenHarness() = default;

void ScreenHarness::SetUp()
{
    RunLoop::main().reset(true);
    resetInterfaceState();
    // As the application's start-up does: screens open beyond their stacks on the shell's screens.
    ShellNavigation::install();
    // These ids let repliesHandled pass over transfers that an earlier test left in flight.
    for (const auto& transfer : CurlTransport::shared().liveTransfers()) earlierTransfers_.insert(transfer.id);

    folder_ = std::make_unique<TempFolder>();
    savedDataDir_ = AppPaths::dataDir();
    std::string error;
    // A failed ASSERT ends SetUp here, so the later steps never run; TearDown checks sim_ and the
    // saved values for that case.
    ASSERT_TRUE(AppPaths::configure(folder_->path() + "/data", &error)) << error;

    schoolsim::SchoolSimOptions options;
    options.classroomPort = 0;
    options.gatewayPort = 0;
    // Ports of 0 are passed, and the gateway's port is read back from the simulator below.
    sim_ = std::make_unique<schoolsim::SchoolSim>(options);
    ASSERT_TRUE(sim_->start()) << "the simulator did not start";

    savedHost_ = AppSettings::platformHost();
    ASSERT_TRUE(AppSettings::setPlatformHost(sim_->baseUrl(), &error)) << error;
    savedPorts_ = CastPorts::current();
    CastPorts::setCurrent({sim_->gateway()->port(), 0, "127.0.0.1"});

    boot();
}

void ScreenHarness::TearDown()
{
    // Printed before anything is torn down, so the dump shows the screen the test failed on.
    if (HasFailure()) std::printf("The screen at the end of the test:\n%s", screenDump().c_str());
    shutDown();
    resetInterfaceState();
    window_.reset();
    if (sim_) sim_->stop();
    // Pending run loop tasks run after the simulator stops and before the settings are restored
    // and the loop is reset.
    RunLoop::main().runPending();

    // An empty saved value means SetUp stopped before saving it, or there was none, and then
    // nothing is restored.
    if (!savedHost_.empty()) AppSettings::setPlatformHost(savedHost_);
    CastPorts::setCurrent(savedPorts_);
    if (!savedDataDir_.empty()) AppPaths::configure(savedDataDir_);
    RunLoop::main().reset(true);
    sim_.reset();
    folder_.reset();
}

void ScreenHarness::boot()
{
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
}

void ScreenHarness::shutDown()
{
    if (window_) window_->setRootViewController(nullptr);
}

BoardStack* ScreenHarness::showScreen(std::shared_ptr<ViewController> screen, const std::string& stackName)
{
    auto stack = make<BoardStack>(stackName, std::move(screen));
    window_->setRootViewController(stack);
    // Laid out at once so that taps and text queries see the new screen's frames.
    Window::layoutAll();
    return stack.get();
}

View* ScreenHarness::tap(Point screen) { return UserInput::tap(screen); }

void ScreenHarness::tap(View& view)
{
    if (!UserInput::tap(view))
        ADD_FAILURE() << "cannot tap " << view.className() << " " << inQuotes(view.displayText())
                      << ": it is not shown" << kSeeDump;
}

View* ScreenHarness::tapText(std::string_view text)
{
    std::vector<View*> found = outermost(ViewQuery::allWithText(text));
    // Exactly one outermost view must show the text. None or several fail the test, and nothing is
    // tapped.
    if (found.size() != 1) {
        ADD_FAILURE() << "cannot tap " << inQuotes(text) << ": "
                      << (found.empty() ? "no view shows it" : std::to_string(found.size()) + " views show it")
                      << kSeeDump;
        return nullptr;
    }
    View* view = found.front();
    tap(*view);
    return view;
}

void ScreenHarness::type(View& field, const std::string& text)
{
    tap(field);
    // A field that does not become first responder after the tap fails the test before any key is
    // sent.
    if (!field.isFirstResponder()) {
        ADD_FAILURE() << "cannot type " << inQuotes(text) << " into " << field.className()
                      << ": it did not take the keyboard" << kSeeDump;
        return;
    }
    if (!UserInput::type(text)) ADD_FAILURE() << field.className() << " refused the keys " << inQuotes(text);
}

void ScreenHarness::reply(const std::string& path, const Value& body)
{
    sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body))));
}

void ScreenHarness::replyStatus(const std::string& path, int httpStatus)
{
    // The body is the plain text no, sent with the given HTTP status.
    sim().http().script(path,
                        schoolsim::SimScript::replyWith(schoolsim::SimReply::text("no", "text/plain", httpStatus)));
}

void ScreenHarness::dropConnection(const std::string& path)
{
    sim().http().script(path, schoolsim::SimScript::drop().always());
}

bool ScreenHarness::waitForRequestsTo(const std::string& path, size_t count)
{
    // Waits for the count and also for every reply to be handled, so the test then sees the screen
    // those replies produced.
    return pumpUntil([&] { return requestsTo(path).size() >= count && repliesHandled(); });
}

bool ScreenHarness::repliesHandled() const
{
    // A page's reply is handled once its page is built, a voice clip's once its player is made
    // (both off the run loop).
    if (PageBuilder::underWay() != 0 || platform::OffLoopJson::underWay() != 0 ||
        platform::AudioPlayer::preparationsUnderWay() != 0)
        return false;
    // Transfers to the simulator that began in this test are counted by normalized path, and each
    // path may have only as many in flight as the simulator holds stalled there. Two live
    // transfers to one path with one of them stalled give false.
    const std::string base = sim_->baseUrl();
    std::map<std::string, size_t> waiting;   // by path
    for (const auto& transfer : CurlTransport::shared().liveTransfers()) {
        if (earlierTransfers_.count(transfer.id) || transfer.url.compare(0, base.size(), base) != 0) continue;
        ++waiting[schoolsim::SimHttpServer::normalizedPath(std::string_view(transfer.url).substr(base.size()))];
    }
    return std::all_of(waiting.begin(), waiting.end(),
                       [&](const auto& entry) { return entry.second <= sim_->http().stalledCount(entry.first); });
}

// Pumps the whole span, since a condition that is never true lets the guard run out, then waits
// for replies. The span passes through hangGuard, so 100 ms pumps 300 ms under AddressSanitizer.
void ScreenHarness::pumpFor(int milliseconds)
{
    (void)pumpUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
    (void)pumpUntil([&] { return repliesHandled(); });
}

std::vector<std::string> ScreenHarness::requestPaths()
{
    std::vector<std::string> paths;
    for (const auto& request : sim().http().requests()) paths.push_back(request.path);
    return paths;
}

void ScreenHarness::advance(double secondsToMove) { RunLoop::main().advance(seconds(secondsToMove)); }

bool ScreenHarness::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard)
{
    // Every guard passes through hangGuard, so waits stretch under AddressSanitizer.
    return RunLoop::main().pumpUntil(condition, hangGuard(guard));
}

const std::vector<std::shared_ptr<ViewController>>& ScreenHarness::rootChildren() const
{
    // Dereferences the window and its root controller without checks, so a screen must be shown
    // first.
    return window()->rootViewController()->children();
}

ViewController* ScreenHarness::visibleScreen() const
{
    return window_ ? window_->visibleViewController() : nullptr;
}

BoardStack* ScreenHarness::topStack() const
{
    ViewController* screen = visibleScreen();
    // Null when no screen is visible.
    return screen ? screen->navigationController() : nullptr;
}

View* ScreenHarness::viewWithText(std::string_view text) const
{
    std::vector<View*> found = outermost(ViewQuery::allWithText(text));
    // Unlike tapText, zero or several matches give null without failing the test.
    return found.size() == 1 ? found.front() : nullptr;
}

std::string ScreenHarness::tipText() const
{
    // A toast is read before the HUD; when neither shows, the text is empty.
    if (ToastCenter::shared().isShowing()) return ToastCenter::shared().text();
    if (HudToast::shared().isShowing()) return HudToast::shared().text();
    return {};
}

AlertView* ScreenHarness::shownAlert() const { return AlertView::topAlert(); }

std::string ScreenHarness::alertTitle() const
{
    AlertView* alert = shownAlert();
    return alert ? alert->title() : std::string();
}

std::string ScreenHarness::alertMessage() const
{
    AlertView* alert = shownAlert();
    return alert ? alert->message() : std::string();
}

std::vector<std::string> ScreenHarness::alertButtons() const
{
    AlertView* alert = shownAlert();
    return alert ? alert->buttonTitles() : std::vector<std::string>();
}

void ScreenHarness::pressAlertButton(const std::string& title)
{
    AlertView* alert = shownAlert();
    if (!alert) {
        ADD_FAILURE() << "cannot press " << inQuotes(title) << ": no alert shows" << kSeeDump;
        return;
    }
    // Only views inside the alert count, so the same text elsewhere on screen does not make the
    // press ambiguous. The alert itself is left out.
    std::vector<View*> inAlert;
    for (View* view : ViewQuery::allWithText(title))
        if (view != alert && view->isDescendantOf(alert)) inAlert.push_back(view);
    std::vector<View*> buttons = outermost(inAlert);
    if (buttons.size() != 1) {
        // With no match or several, the failure lists the alert's button titles.
        std::string titles;
        for (const auto& button : alert->buttonTitles()) titles += " " + inQuotes(button);
        ADD_FAILURE() << "cannot press " << inQuotes(title) << " on the alert " << inQuotes(alert->title())
                      << ": its buttons are" << titles << kSeeDump;
        return;
    }
    tap(*buttons.front());
}

std::string ScreenHarness::screenDump() const { return ViewQuery::dumpScreen(); }

bool ScreenHarness::snapshot(const std::string& path) const { return platform::snapshotScreen(path); }

std::vector<schoolsim::SimRequest> ScreenHarness::requestsTo(const std::string& path) const
{
    // sim_ must exist, as it does once SetUp has created it.
    return sim_->http().requestsTo(path);
}

std::string ScreenHarness::dataDir() const { return AppPaths::dataDir(); }
