/*
 * Keeps a registry of every live window and the key window, and sorts shown windows by level and
 * then creation order. It gives root controllers their appearance calls and finds the front
 * controller of the normal-level window that holds a root. One coalesced layout pass first turns
 * the screen and status bar to follow that controller, then lays out every window.
 */
#include "platform/ui/Window.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<Window*>& registry()
{
    // Allocated and never deleted, so windows destroyed during program exit still find the
    // registry to leave.
    static std::vector<Window*>* windows = new std::vector<Window*>();
    return *windows;
}

Window* gKeyWindow = nullptr;
// Starts at 1 and only grows, so among windows of equal level a newer one sorts in front.
uint64_t gNextOrder = 1;
bool gLayoutScheduled = false;
}  // namespace

const ClassInfo& Window::classInfo()
{
    static const ClassInfo info("Window", &View::classInfo());
    return info;
}

Window::Window(Rect frame) : View(frame), order_(gNextOrder++)
{
    // Windows start hidden, as the platform's do, and never draw outside themselves.
    setHidden(true);
    setClipsToBounds(true);
    registry().push_back(this);
}

Window::~Window()
{
    std::erase(registry(), this);
    if (gKeyWindow == this) gKeyWindow = nullptr;
}

void Window::makeKeyAndVisible()
{
    gKeyWindow = this;
    // Appearance runs only on the change from hidden to shown; a second call on a shown window
    // does not repeat it.
    bool wasHidden = isHidden();
    setHidden(false);
    if (wasHidden) didBecomeVisible();
}

void Window::didBecomeVisible()
{
    // Only a root that has disappeared is told to appear, so one already appearing or appeared is
    // not told twice.
    if (root_ && root_->appearance() == ViewController::Appearance::Disappeared) {
        root_->beginAppearance(true, false);
        root_->endAppearance();
    }
}

bool Window::isKeyWindow() const { return gKeyWindow == this; }

Window* Window::keyWindow() { return gKeyWindow; }

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again would otherwise remove its view and disappear it for
    // nothing.
    if (controller == root_) return;
    auto old = root_;
    if (old) {
        bool shown = old->appearance() != ViewController::Appearance::Disappeared;
        // The old root starts disappearing before its view leaves the window and finishes after.
        if (shown) old->beginAppearance(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (shown) old->endAppearance();
    }
    root_ = std::move(controller);
    if (!root_) return;
    View* rootView = root_->view();
    rootView->setFrame(bounds());
    rootView->setAutoresizingMask(FlexibleSize);
    addSubview(rootView->sharedView());
    // On a hidden window the root appears later, through didBecomeVisible when the window is
    // shown.
    if (!isHidden()) {
        root_->beginAppearance(true, false);
        root_->endAppearance();
    }
}

ViewController* Window::visibleViewController() const
{
    ViewController* vc = root_.get();
    while (vc) {
        if (auto* presented = vc->presentedViewController()) {
            vc = presented;
            continue;
        }
        ViewController* top = vc->visibleChild();
        // A null child or the controller itself ends the descent, so a controller that names
        // itself does not loop.
        if (!top || top == vc) break;
        vc = top;
    }
    return vc;
}

std::vector<Window*> Window::windows()
{
    std::vector<Window*> list;
    for (Window* w : registry())
        if (!w->isHidden()) list.push_back(w);
    // For example, an alert window (2000) comes before a normal one (0); at equal levels, order 5
    // comes before order 3.
    std::sort(list.begin(), list.end(), [](Window* a, Window* b) {
        if (a->level_ != b->level_) return a->level_ > b->level_;
        return a->order_ > b->order_;
    });
    return list;
}

View* Window::hitTestScreen(Point screen, Window** windowHit)
{
    for (Window* w : windows()) {
        // Each window gets the point in its own coordinates; the first front-to-back window whose
        // hitTest returns a view wins.
        if (View* hit = w->hitTest(w->convertFromScreen(screen))) {
            if (windowHit) *windowHit = w;
            return hit;
        }
    }
    if (windowHit) *windowHit = nullptr;
    return nullptr;
}

Window* Window::overlayWindow()
{
    static std::shared_ptr<Window> overlay;
    if (!overlay) {
        overlay = std::make_shared<Window>(MainScreen::bounds());
        overlay->setWindowLevel(kLevelAlert);
    }
    // The frame is reset on every call, so the overlay follows the screen after it turns.
    overlay->setFrame(MainScreen::bounds());
    return overlay.get();
}

void Window::addCover(const std::shared_ptr<View>& cover)
{
    cover->setFrame(bounds());
    cover->setAutoresizingMask(FlexibleSize);
    addSubview(cover);
}

void Window::hideIfEmpty()
{
    if (subviews().empty()) setHidden(true);
}

namespace {
bool wantsLandscape(unsigned orientations)
{
    const unsigned landscape = OrientationLandscapeLeft | OrientationLandscapeRight;
    // For example, left|right gives true, left|portrait gives false, and 0 gives false.
    return (orientations & landscape) != 0 && (orientations & OrientationPortrait) == 0;
}

// The application's own window: the front-most one at the normal level holding screens.
Window* applicationWindow()
{
    for (Window* window : Window::windows())
        if (window->windowLevel() == Window::kLevelNormal && window->rootViewController()) return window;
    return nullptr;
}
}  // namespace

void Window::followFrontOrientation()
{
    Window* appWindow = applicationWindow();
    ViewController* front = appWindow ? appWindow->visibleViewController() : nullptr;
    if (!front) return;
    Rect bounds = MainScreen::bounds();
    bool landscape = bounds.width > bounds.height;
    bool wanted = wantsLandscape(front->supportedOrientations());
    // A screen of 320 x 568 whose front screen wants only landscape becomes 568 x 320; if it
    // already matches, nothing changes.
    if (wanted == landscape) return;
    Rect turned{0, 0, bounds.height, bounds.width};
    MainScreen::setBounds(turned);
    for (Window* window : Window::windows())
        if (window->frame() == bounds) window->setFrame(turned);
    debugLog("screen turned to %s", wanted ? "landscape" : "portrait");
}

ViewController* Window::frontViewController()
{
    Window* appWindow = applicationWindow();
    if (!appWindow) return nullptr;
    ViewController* front = nullptr;
    const auto& views = appWindow->subviews();
    // Subviews are scanned from the topmost down; the first whose controller owns exactly that
    // view is the front screen.
    for (auto it = views.rbegin(); it != views.rend() && !front; ++it) {
        ViewController* owner = (*it)->viewController();
        if (owner && owner->isViewLoaded() && owner->view() == it->get()) front = owner;
    }
    while (front) {
        ViewController* next = front->presentedViewController();
        if (!next) next = front->visibleChild();
        if (!next || next == front) break;
        front = next;
    }
    return front;
}

namespace {
void relayStacks(View& view)
{
    // Only the stack whose own view this is relays; the subviews are copied before the recursion,
    // so changes made while relaying do not disturb the walk.
    if (auto* stack = dynamic_cast<BoardStack*>(view.viewController()); stack && stack->isViewLoaded() && stack->view() == &view)
        stack->layoutContent();
    auto children = view.subviews();
    for (auto& child : children) relayStacks(*child);
}
}  // namespace

void Window::followFrontStatusBar()
{
    ViewController* front = frontViewController();
    // Stacks relay only when follow returns true, and a copy of the registry is walked.
    if (!StatusBar::follow(front && front->prefersStatusBarHidden())) return;
    auto all = registry();
    for (Window* w : all) relayStacks(*w);
}

void Window::layoutAll()
{
    // The flag is cleared first, so a view that needs layout during this pass schedules a new one.
    gLayoutScheduled = false;
    followFrontOrientation();
    followFrontStatusBar();
    auto all = registry();
    for (Window* w : all) w->layoutIfNeeded();
}

void Window::resetLayoutPass() { gLayoutScheduled = false; }

void Window::scheduleLayoutPass()
{
    // Requests made before the posted task runs add nothing, so many calls yield one layoutAll.
    if (gLayoutScheduled) return;
    gLayoutScheduled = true;
    RunLoop::main().post([] { layoutAll(); });
}

}  // namespace platform
