#include "platform/ui/UserInput.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ContinuousGesture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/ZoomScrollView.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {
// How far a finger may wander and still tap, and how long a double tap may take.
constexpr double kTapSlop = 10;
constexpr double kDoubleTapSeconds = 0.35;

struct ActiveTouch {
    std::shared_ptr<View> view;
    Window* window = nullptr;
    Point start;
    Point last;
    int tapCount = 1;
    bool dragged = false;
    bool cancelled = false;
    // The pan recogniser that took the finger, and the view it is on (kept alive).
    ContinuousGesture* pan = nullptr;
    std::shared_ptr<View> panView;
};

std::unique_ptr<ActiveTouch> gTouch;
Point gLastTapPoint;
RunLoop::TimePoint gLastTapTime{};
bool gHadTap = false;
std::shared_ptr<Timer> gPendingSingle;
bool gTypingLineBreak = false;
std::function<std::string()> gClipboard;
std::function<void(const std::string&)> gClipboardWriter;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Touch makeTouch(const ActiveTouch& active, Point screen)
{
    Touch touch;
    touch.window = active.window;
    touch.view = active.view.get();
    touch.windowLocation = active.window ? active.window->convertFromScreen(screen) : screen;
    touch.tapCount = active.tapCount;
    touch.dragged = active.dragged;
    return touch;
}

// The nearest tap recogniser for this many taps and fingers, from the touched view up, or on the
// touched view alone (a control keeps its ancestors' taps away).
TapGesture* findTapGesture(View* hit, int taps, int touches = 1, bool ancestors = true)
{
    for (int wanted : {taps, 1}) {
        for (View* v = hit; v; v = ancestors ? v->superview() : nullptr) {
            if (!v->isUserInteractionEnabled()) continue;
            for (auto& g : v->tapGestures())
                if (g->isEnabled() && g->numberOfTaps() == wanted && g->numberOfTouches() == touches) return g.get();
        }
        if (taps == 1 || touches != 1) break;
    }
    return nullptr;
}

// The nearest pan or pinch recogniser from the touched view up.
ContinuousGesture* findContinuousGesture(View* hit, ContinuousGesture::Kind kind)
{
    for (View* v = hit; v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) continue;
        for (auto& g : v->continuousGestures())
            if (g->isEnabled() && g->kind() == kind) return g.get();
    }
    return nullptr;
}

Point between(Point from, Point to) { return {to.x - from.x, to.y - from.y}; }

void fireTap(TapGesture* gesture, int tapCount)
{
    if (gPendingSingle) {
        gPendingSingle->invalidate();
        gPendingSingle.reset();
    }
    if (gesture->mustFail() && tapCount == 1) {
        // A single tap that gives way to a double tap waits until none can come.
        std::weak_ptr<Responder> view = gesture->view().weak_from_this();
        gPendingSingle = Timer::schedule(seconds(kDoubleTapSeconds), false, nullptr, [view, gesture](Timer&) {
            gPendingSingle.reset();
            if (auto alive = view.lock()) gesture->fire();
        });
        return;
    }
    gesture->fire();
}

bool endsOnControl(View* hit) { return hit && hit->tracksTouchesItself(); }
}  // namespace

View* UserInput::press(Point screen)
{
    Window::layoutAll();
    if (gTouch) release(gTouch->last);
    Window* window = nullptr;
    View* hit = Window::hitTestScreen(screen, &window);
    if (!hit) return nullptr;
    gTouch = std::make_unique<ActiveTouch>();
    gTouch->view = hit->sharedView();
    gTouch->window = window;
    gTouch->start = gTouch->last = screen;
    RunLoop::TimePoint now = RunLoop::main().now();
    bool quickSecond = gHadTap && distance(screen, gLastTapPoint) <= kTapSlop * 2 &&
                       now - gLastTapTime <= seconds(kDoubleTapSeconds);
    gTouch->tapCount = quickSecond ? 2 : 1;
    hit->touchesBegan(makeTouch(*gTouch, screen));
    return hit;
}

void UserInput::move(Point screen)
{
    if (!gTouch) return;
    Point previous = gTouch->last;
    gTouch->last = screen;
    View* view = gTouch->view.get();
    if (gTouch->pan) {
        gTouch->pan->step(GestureState::Changed, between(previous, screen), 1);
        return;
    }
    if (gTouch->cancelled) {
        view->dragMoved(screen);
        return;
    }
    if (distance(screen, gTouch->start) > kTapSlop) gTouch->dragged = true;
    if (gTouch->dragged && view->selectsByDragging()) {
        view->touchesMoved(makeTouch(*gTouch, screen));
        return;
    }
    if (distance(screen, gTouch->start) > kTapSlop) {
        if (ContinuousGesture* pan = findContinuousGesture(view, ContinuousGesture::Kind::Pan)) {
            // A pan recogniser under the finger takes the move from the touched view.
            view->touchesCancelled(makeTouch(*gTouch, screen));
            gTouch->pan = pan;
            gTouch->panView = pan->view().sharedView();
            pan->step(GestureState::Began, between(gTouch->start, screen), 1);
            return;
        }
        if (View* scroller = view->dragTargetFor({screen.x - gTouch->start.x, screen.y - gTouch->start.y})) {
            // A drag belongs to the scroll view under the finger, also one that starts on a
            // control: the touched view loses it, so a button under the finger fires nothing.
            gTouch->cancelled = true;
            view->touchesCancelled(makeTouch(*gTouch, screen));
            gTouch->view = scroller->sharedView();
            scroller->dragBegan(gTouch->start);
            scroller->dragMoved(screen);
            return;
        }
    }
    view->touchesMoved(makeTouch(*gTouch, screen));
}

void UserInput::release(Point screen)
{
    if (!gTouch) return;
    auto active = std::move(gTouch);
    active->last = screen;
    View* view = active->view.get();
    if (active->pan) {
        active->pan->step(GestureState::Ended, between(active->last, screen), 1);
        return;
    }
    if (active->cancelled) {
        view->dragEnded(screen);
        return;
    }
    Touch touch = makeTouch(*active, screen);
    // A drag that selected text is no tap, wherever it ended.
    bool isTap = distance(screen, active->start) <= kTapSlop && !(active->dragged && view->selectsByDragging());
    if (isTap) {
        gHadTap = true;
        gLastTapPoint = screen;
        gLastTapTime = RunLoop::main().now();
    }
    if (isTap) {
        if (TapGesture* gesture = findTapGesture(view, active->tapCount, 1, !endsOnControl(view))) {
            bool cancels = gesture->cancelsTouchesInView();
            gesture->setScreenLocation(screen);
            fireTap(gesture, active->tapCount);
            if (cancels)
                view->touchesCancelled(touch);
            else
                view->touchesEnded(touch);
            return;
        }
    }
    view->touchesEnded(touch);
}

void UserInput::cancel()
{
    if (!gTouch) return;
    auto active = std::move(gTouch);
    if (active->pan)
        active->pan->step(GestureState::Cancelled, {}, 1);
    else if (active->cancelled)
        active->view->dragEnded(active->last);
    else
        active->view->touchesCancelled(makeTouch(*active, active->last));
}

View* UserInput::tap(Point screen, int tapCount)
{
    View* hit = nullptr;
    for (int i = 0; i < std::max(tapCount, 1); ++i) {
        hit = press(screen);
        release(screen);
    }
    return hit;
}

View* UserInput::tap(const View& view)
{
    Window::layoutAll();
    // Nobody can tap what is not on screen.
    if (!view.isShownOnScreen()) return nullptr;
    Rect b = view.bounds();
    return tap(view.convertToScreen({b.midX(), b.midY()}));
}

void UserInput::pinch(Point screen, double scale, int steps)
{
    Window::layoutAll();
    View* hit = Window::hitTestScreen(screen, nullptr);
    steps = std::max(steps, 1);
    double each = std::pow(scale, 1.0 / steps);
    // The nearest taker from the view under the fingers up: a pinch recogniser, or a scroll
    // view that zooms what it shows.
    for (View* v = hit; v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) continue;
        for (auto& g : v->continuousGestures()) {
            if (!g->isEnabled() || g->kind() != ContinuousGesture::Kind::Pinch) continue;
            ContinuousGesture* gesture = g.get();
            auto keep = v->sharedView();
            for (int i = 0; i < steps; ++i)
                gesture->step(i == 0 ? GestureState::Began : GestureState::Changed, {}, each);
            gesture->step(GestureState::Ended, {}, 1);
            return;
        }
        if (auto* zoomer = dynamic_cast<ZoomScrollView*>(v)) {
            auto keep = zoomer->sharedView();
            for (int i = 0; i < steps; ++i)
                zoomer->setZoomScale(zoomer->zoomScale() * each, zoomer->convertFromScreen(screen));
            return;
        }
    }
}

void UserInput::wheel(Point screen, Point notches)
{
    Window::layoutAll();
    View* hit = Window::hitTestScreen(screen, nullptr);
    if (!hit) return;
    auto keep = hit->sharedView();
    for (View* v = hit; v; v = v->superview())
        if (v->isUserInteractionEnabled() && v->wheelTurned(notches)) return;
    Point delta{notches.x * kWheelStep, notches.y * kWheelStep};
    // The scroll view that a finger moving the same way would move.
    auto* scroller = dynamic_cast<ScrollView*>(hit->dragTargetFor({-delta.x, -delta.y}));
    if (scroller) scroller->scrollByWheel(delta);
}

View* UserInput::twoFingerTap(Point screen, int tapCount)
{
    Window::layoutAll();
    View* hit = Window::hitTestScreen(screen, nullptr);
    if (!hit) return nullptr;
    if (TapGesture* gesture = findTapGesture(hit, tapCount, 2)) {
        auto keep = gesture->view().sharedView();
        gesture->setScreenLocation(screen);
        gesture->fire();
    }
    return hit;
}

void UserInput::drag(Point from, Point to, int steps)
{
    if (!press(from)) return;
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(to);
}

bool UserInput::type(const std::string& text)
{
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    return view && view->insertText(text);
}

bool UserInput::deleteBackward()
{
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    return view && view->deleteBackward();
}

namespace {

View* focusedView() { return dynamic_cast<View*>(Responder::firstResponder()); }

// The alert's button a key presses: Return its affirmative one, Escape its cancel one; with a
// single button, that one. -1: none.
int alertButtonFor(const AlertView& alert, bool affirmative)
{
    const int count = alert.numberOfButtons(), cancel = alert.cancelButtonIndex();
    if (count == 1) return 0;
    if (!affirmative) return cancel;
    for (int i = 0; i < count; ++i)
        if (i != cancel) return i;
    return -1;
}

bool pressAlertButton(bool affirmative)
{
    AlertView* alert = AlertView::topAlert();
    if (!alert) return false;
    const int index = alertButtonFor(*alert, affirmative);
    if (index >= 0) alert->pressButton(index);
    return true;
}

bool takesTab(View& view)
{
    if (!view.isShownOnScreen() || !view.canBecomeFirstResponder()) return false;
    if (auto* field = dynamic_cast<TextField*>(&view)) return field->isTabStop();
    return dynamic_cast<TextView*>(&view) != nullptr;
}

void collectTabStops(View& view, std::vector<View*>& stops)
{
    if (view.isHidden()) return;
    if (takesTab(view)) stops.push_back(&view);
    for (auto& child : view.subviews()) collectTabStops(*child, stops);
}

// The inputs of a window in reading order: top to bottom, then left to right.
std::vector<View*> tabStopsOf(Window& window)
{
    std::vector<View*> stops;
    collectTabStops(window, stops);
    std::stable_sort(stops.begin(), stops.end(), [](View* a, View* b) {
        const Rect p = a->screenFrame(), q = b->screenFrame();
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    return stops;
}

// The frontmost shown window with an input to go to, for a tab with no focus.
Window* windowWithTabStops()
{
    for (Window* window : Window::windows())
        if (!tabStopsOf(*window).empty()) return window;
    return nullptr;
}

// The frontmost view of the tree, its subviews before itself, that takes Escape; only what is
// shown on the window's screen is offered it.
bool offerEscape(View& view, Rect screen)
{
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return false;
    auto keep = view.weak_from_this().lock();
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (offerEscape(**it, screen)) return true;
    const Rect at = view.screenFrame();
    const bool onScreen = at.x < screen.maxX() && at.maxX() > screen.x && at.y < screen.maxY() && at.maxY() > screen.y;
    return onScreen && view.escapePressed();
}

}  // namespace

bool UserInput::pressReturn()
{
    if (pressAlertButton(true)) return true;
    View* view = focusedView();
    return view && view->insertText("\n");
}

bool UserInput::pressEscape()
{
    if (pressAlertButton(false)) return true;
    Window::layoutAll();
    for (Window* window : Window::windows()) {
        if (window->isHidden()) continue;
        if (offerEscape(*window, window->screenFrame())) return true;
    }
    // With nothing in front to close, Escape ends editing.
    View* view = focusedView();
    if (!view || !view->takesKeyboard()) return false;
    view->resignFirstResponder();
    return true;
}

bool UserInput::moveInsertionPoint(CaretMove move, bool extendSelection)
{
    View* view = focusedView();
    return view && view->moveInsertionPoint(move, extendSelection);
}

bool UserInput::selectAll()
{
    View* view = focusedView();
    return view && view->selectAll();
}

bool UserInput::copy()
{
    View* view = focusedView();
    if (!view || !gClipboardWriter) return false;
    const std::string text = view->selectedText();
    if (text.empty()) return false;
    gClipboardWriter(text);
    return true;
}

bool UserInput::cut()
{
    if (!copy()) return false;
    return focusedView()->deleteForward();
}

bool UserInput::deleteForward()
{
    View* view = focusedView();
    return view && view->deleteForward();
}

bool UserInput::tab(bool backwards)
{
    Window::layoutAll();
    View* view = focusedView();
    Window* window = view ? view->window() : windowWithTabStops();
    if (!window) return false;
    const std::vector<View*> stops = tabStopsOf(*window);
    // With no focus, the first input (backwards: the last) takes it.
    if (!view) {
        if (backwards) {
            for (auto it = stops.rbegin(); it != stops.rend(); ++it)
                if ((*it)->becomeFirstResponder()) return true;
        } else {
            for (View* stop : stops)
                if (stop->becomeFirstResponder()) return true;
        }
        return true;
    }
    auto at = std::find(stops.begin(), stops.end(), view);
    if (at == stops.end() || stops.size() < 2) return at != stops.end();
    const long count = static_cast<long>(stops.size()), here = at - stops.begin();
    // The next one that takes the focus; one whose delegate refuses is passed over.
    for (long step = 1; step < count; ++step) {
        const long next = ((here + (backwards ? -step : step)) % count + count) % count;
        if (stops[static_cast<size_t>(next)]->becomeFirstResponder()) return true;
    }
    return true;
}

bool UserInput::paste()
{
    View* view = focusedView();
    if (!view || !gClipboard) return false;
    std::string text = gClipboard();
    if (text.empty()) return view->insertText(text);
    if (dynamic_cast<TextField*>(view)) {
        std::string line;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            line += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
        }
        text = std::move(line);
    }
    // A pasted text is never the return key, even a lone line break.
    gTypingLineBreak = true;
    const bool typed = view->insertText(text);
    gTypingLineBreak = false;
    return typed;
}

void UserInput::setClipboard(std::function<std::string()> read, std::function<void(const std::string&)> write)
{
    gClipboard = std::move(read);
    gClipboardWriter = std::move(write);
}

bool UserInput::typeLineBreak()
{
    auto* view = dynamic_cast<TextView*>(Responder::firstResponder());
    if (!view) return false;
    gTypingLineBreak = true;
    bool typed = view->insertText("\n");
    gTypingLineBreak = false;
    return typed;
}

bool UserInput::typingLineBreak() { return gTypingLineBreak; }

void UserInput::reset()
{
    gTouch.reset();
    gHadTap = false;
    if (gPendingSingle) gPendingSingle->invalidate();
    gPendingSingle.reset();
}

}  // namespace platform
