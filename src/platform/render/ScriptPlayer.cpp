#include "platform/render/ScriptPlayer.h"

#include "platform/base/FileIo.h"
#include "platform/base/RunLoop.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/net/WebImageCache.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/BundlePictures.h"
#include "platform/ui/InsertionCaret.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

// A tap on a text, or a wait for one, waits this long for the text to show (a reply still on
// its way, a picture still being decoded), looking again at each interval, before the step fails.
constexpr double kTapWaitSeconds = 15;
constexpr double kTapRetrySeconds = 0.25;
constexpr const char* kStillMoving = "the screen is still moving";

// A button's title label shows the button's own text: only views not inside another match count.
std::vector<View*> outermost(const std::vector<View*>& views)
{
    std::vector<View*> kept;
    for (View* view : views) {
        bool inner = std::any_of(views.begin(), views.end(),
                                 [&](View* other) { return other != view && view->isDescendantOf(other); });
        if (!inner) kept.push_back(view);
    }
    return kept;
}

std::string pointText(Point point)
{
    auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    return number(point.x) + "," + number(point.y);
}

double waitSecondsOf(const ScriptStep& step) { return step.waitSeconds > 0 ? step.waitSeconds : kTapWaitSeconds; }

// Whether the view's screen rectangle holds the point.
bool liesAt(const View& view, Point point)
{
    Rect b = view.bounds();
    Point origin = view.convertToScreen({b.x, b.y});
    return Rect{origin.x, origin.y, b.width, b.height}.contains(point);
}

// Whether the state (as a view tells it, words apart) holds the word.
bool hasStateWord(const View& view, const std::string& word)
{
    std::istringstream words(view.stateText());
    std::string each;
    while (words >> each)
        if (each == word) return true;
    return false;
}

Point centreOnScreen(const View& view)
{
    Rect b = view.bounds();
    return view.convertToScreen({b.midX(), b.midY()});
}

}  // namespace

ScriptPlayer::ScriptPlayer(ScreenScript script, std::string snapshotDir)
    : script_(std::move(script)), snapshotDir_(std::move(snapshotDir))
{
}

View* ScriptPlayer::tapTarget(const std::string& text)
{
    Window::layoutAll();
    std::vector<View*> shown = outermost(ViewQuery::allWithText(text));
    for (View* view : shown) {
        View* hit = Window::hitTestScreen(centreOnScreen(*view));
        if (hit && hit->isDescendantOf(view)) return view;
    }
    return shown.empty() ? nullptr : shown.front();
}

void ScriptPlayer::start(std::function<void(const Result&)> done)
{
    done_ = std::move(done);
    next_ = 0;
    scheduleNext(0);
}

void ScriptPlayer::scheduleNext(double delaySeconds)
{
    RunLoop::main().performAfter(shared_from_this(), "ScriptPlayer.next", Value(), seconds(delaySeconds),
                                 [this](const Value&) { runNext(); });
}

void ScriptPlayer::runNext()
{
    if (finished_) return;
    if (holding_) {
        UserInput::release(*holding_);
        holding_.reset();
    }
    if (next_ >= script_.steps().size()) {
        finish({});
        return;
    }
    const ScriptStep& step = script_.steps()[next_];
    std::string why = perform(step);
    if (step.waitsForScreen() && !why.empty() && waitedForText_ < waitSecondsOf(step)) {
        waitedForText_ += kTapRetrySeconds;
        scheduleNext(kTapRetrySeconds);
        return;
    }
    ++next_;
    waitedForText_ = 0;
    if (!why.empty()) {
        finish({false, "line " + std::to_string(step.line) + ": " + why});
        return;
    }
    const bool timed = step.kind == ScriptStep::Kind::Wait || step.kind == ScriptStep::Kind::Hold;
    scheduleNext(timed ? step.seconds : 0);
}

std::string ScriptPlayer::perform(const ScriptStep& step)
{
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
    case Kind::TapText:
    case Kind::TapPoint:
    case Kind::Drag:
    case Kind::Hold:
        // A finger lands on the screen as it will stay, never on one sliding past.
        if (Motion::underWay() > 0) return kStillMoving;
        return touch(step);
    case Kind::Type:
        return UserInput::type(step.text) ? std::string() : "nothing takes typing (tap a text field first)";
    case Kind::Return:
        return UserInput::pressReturn() ? std::string() : "nothing takes the return key";
    case Kind::Delete:
        for (int i = 0; i < step.count; ++i)
            if (!UserInput::deleteBackward()) return "nothing takes the delete key";
        return {};
    case Kind::Wait:
        return {};
    case Kind::WaitForText:
    case Kind::WaitForGone: {
        const bool shown = !ViewQuery::allWithText(step.text).empty();   // laid out first
        if (step.kind == Kind::WaitForText) return shown ? std::string() : "no view shows \"" + step.text + "\"";
        return shown ? "a view still shows \"" + step.text + "\"" : std::string();
    }
    case Kind::WaitForClass:
    case Kind::WaitForClassGone: {
        Window::layoutAll();
        const bool shown = !ViewQuery::allOfClass(step.text).empty();
        if (step.kind == Kind::WaitForClass) return shown ? std::string() : "no view of class " + step.text + " shows";
        return shown ? "a view of class " + step.text + " still shows" : std::string();
    }
    case Kind::WaitForTextAt: {
        const std::vector<View*> shown = ViewQuery::allWithText(step.text);   // laid out first
        const bool there =
            std::any_of(shown.begin(), shown.end(), [&](View* view) { return liesAt(*view, step.point); });
        return there ? std::string() : "no view at " + pointText(step.point) + " shows \"" + step.text + "\"";
    }
    case Kind::WaitForStateAt: {
        const std::vector<View*> shown = ViewQuery::allOfClass(View::classInfo().name());   // laid out first
        const bool there = std::any_of(shown.begin(), shown.end(), [&](View* view) {
            return liesAt(*view, step.point) && hasStateWord(*view, step.text);
        });
        return there ? std::string() : "no view at " + pointText(step.point) + " is " + step.text;
    }
    case Kind::WaitForReplies:
        return repliesToCome() ? "a request of the screen is still waiting for its reply" : std::string();
    case Kind::WaitForStill:
        return Motion::underWay() > 0 ? kStillMoving : std::string();
    case Kind::Snapshot:
        // A picture shows where a move ends, never a moment of it.
        if (Motion::underWay() > 0) return kStillMoving;
        // Drawing asks for the remote pictures and the document pages shown, fetched and made
        // off the loop: the picture waits for them as a tap waits for its text, and once that
        // wait is over is taken as it is. So it does for a caret's lit half of its blink, so
        // that a focused input shows its caret in every picture of it.
        if (waitedForText_ < waitSecondsOf(step)) {
            if (picturesToCome()) return "pictures are still being fetched or decoded";
            if (webPagesToCome()) return "a web page is still being built";
            if (caretDark()) return "a caret is in the dark half of its blink";
        }
        return takeSnapshot(step.text);
    case Kind::Signal:
        return sendSignal(step.text);
    }
    return "unknown step";
}

std::string ScriptPlayer::touch(const ScriptStep& step)
{
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
    case Kind::TapText: {
        View* target = tapTarget(step.text);
        if (!target) return "no view shows \"" + step.text + "\"";
        UserInput::tap(centreOnScreen(*target));
        return {};
    }
    case Kind::TapPoint:
        UserInput::tap(step.point);
        return {};
    case Kind::Drag:
        UserInput::drag(step.point, step.to);
        return {};
    case Kind::Hold:
        UserInput::press(step.point);
        holding_ = step.point;
        return {};
    default:
        return "no touch";
    }
}

// The screen in front takes it, unless it is no screen of the named class and one lies under it
// on its stack (the role choice under the verification it pushes at once).
std::string ScriptPlayer::sendSignal(const std::string& classAndName)
{
    Window* window = Window::keyWindow();
    ViewController* front = window ? window->visibleViewController() : nullptr;
    const size_t dot = classAndName.find('.');
    const std::string className = classAndName.substr(0, dot);
    auto* screen = dynamic_cast<ScreenBoard*>(front);
    if (front && !(screen && screen->info().isKindOf(className))) {
        if (BoardStack* stack = front->navigationController()) {
            const auto& screens = stack->viewControllers();
            for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
                auto* below = dynamic_cast<ScreenBoard*>(it->get());
                if (below && below->info().isKindOf(className)) {
                    screen = below;
                    break;
                }
            }
        }
    }
    if (!screen) return "the screen in front takes no signals";
    screen->sendUISignal(signalName(className, classAndName.substr(dot + 1)));
    return {};
}

namespace {

// The controller, what it presents and the child it shows, down to the screens in front.
bool shownScreensWaitForReplies(ViewController* controller)
{
    if (!controller) return false;
    if (controller->hasRequestsUnderWay()) return true;
    ViewController* child = controller->visibleChild();
    return shownScreensWaitForReplies(controller->presentedViewController()) ||
           (child != controller && shownScreensWaitForReplies(child));
}

}  // namespace

// The screens shown: each window's root with what it presents and shows, and the screen in
// front with the ones it sits on.
bool ScriptPlayer::repliesToCome()
{
    for (Window* window : Window::windows())
        if (shownScreensWaitForReplies(window->rootViewController())) return true;
    for (ViewController* shown = Window::frontViewController(); shown;
         shown = shown->parent() ? shown->parent() : shown->presentingViewController())
        if (shown->hasRequestsUnderWay()) return true;
    return false;
}

// A web view has no page until the engine, off the loop, has built one. A page built may show
// no text at all (a style element never closed holds the rest of the page).
bool ScriptPlayer::webPagesToCome()
{
    for (View* view : ViewQuery::allOfClass(WebView::classInfo().name()))
        if (static_cast<WebView*>(view)->pageAddress().empty()) return true;
    return false;
}

bool ScriptPlayer::caretDark()
{
    for (View* caret : ViewQuery::allOfClass(InsertionCaret::classInfo().name()))
        if (!static_cast<InsertionCaret*>(caret)->isLit()) return true;
    return false;
}

bool ScriptPlayer::picturesToCome()
{
    Snapshot::ofScreen();
    return WebImageCache::shared().waitingLoads() > 0 || BundlePictures::decodingRemote() ||
           PdfDocument::workingOffLoop();
}

std::string ScriptPlayer::takeSnapshot(const std::string& name)
{
    std::string error;
    if (!FileIo::makeFolder(snapshotDir_, &error)) return "cannot make the snapshot folder " + snapshotDir_ + ": " + error;
    std::string path = snapshotDir_ + "/" + name + ".png";
    if (!snapshotScreen(path)) return "cannot write " + path;
    paths_.push_back(path);
    if (onSnapshot_) onSnapshot_(path);
    return {};
}

void ScriptPlayer::finish(Result result)
{
    finished_ = true;
    result_ = std::move(result);
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(result_);
}

}  // namespace platform
