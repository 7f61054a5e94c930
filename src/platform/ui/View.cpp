/*
 * A headless view tree. Each view stores a centre, bounds and transform, and its frame is derived
 * from them; conversions chain toSuperview and fromSuperview through the superview links up to the
 * root. Tree changes keep those links, call the move and window hooks, and ask for layout. Layout
 * is deferred: setNeedsLayout flags the view and schedules a window pass, and layoutIfNeeded walks
 * the tree from the top. Two globals cover redrawing: a display generation that any visible change
 * moves on, and a screen damage rectangle that gathers the parts redrawn without a change.
 */
#include "platform/ui/View.h"

#include "platform/ui/SignalBus.h"
#include "platform/ui/ContinuousGesture.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace platform {

const ClassInfo& View::classInfo()
{
    static const ClassInfo info("View", &Responder::classInfo());
    return info;
}

View::View() = default;

View::View(Rect frame) { setFrame(frame); }

View::~View()
{
    // Children that other owners keep alive would otherwise still point at this destroyed view.
    for (auto& child : subviews_) child->superview_ = nullptr;
}

// ---- geometry ----

Rect View::frame() const
{
    // The bounds' size turned by the transform, centred on the centre: bounds 100x50 at centre
    // (60, 40) with no transform give the frame (10, 15, 100, 50).
    Size size = transform_.applyToSize(bounds_.size());
    return {center_.x - size.width / 2, center_.y - size.height / 2, size.width, size.height};
}

void View::setFrame(Rect frame)
{
    // The bounds' origin (the scroll offset) is kept; only the centre and the bounds' size change.
    Size old = bounds_.size();
    const Point newCenter{frame.midX(), frame.midY()};
    // A move alone changes no size: the window is told of the place left and the place taken.
    const bool moved = newCenter.x != center_.x || newCenter.y != center_.y;
    // Damage is noted at the old place before moving and at the new place after. A change of size
    // alone goes through sizeChanged.
    if (moved) damageWhereShown();
    center_ = newCenter;
    Size size = transform_.invertSize(frame.size());
    bounds_.width = size.width;
    bounds_.height = size.height;
    if (moved) damageWhereShown();
    // Runs last, so autoresizing and layout see the new geometry.
    sizeChanged(old);
}

void View::damageWhereShown()
{
    // drawnExtent is in this view's coordinates; setNeedsDisplayInRect takes it to the screen.
    if (isShownOnScreen()) setNeedsDisplayInRect(drawnExtent());
}

// The part of this view's coordinates that it and its shown subviews may draw on.
Rect View::drawnExtent() const
{
    // The union of the bounds with each shown child's extent, whose four corners are taken into
    // this view's coordinates, recursively. A view that clips stops at its bounds. The 0.01 alpha
    // cutoff matches hitTest and isShownOnScreen.
    Rect extent = bounds_;
    if (clipsToBounds_) return extent;
    for (auto& child : subviews_) {
        if (child->hidden_ || child->alpha_ < 0.01) continue;
        const Rect inChild = child->drawnExtent();
        const Point corners[4] = {{inChild.x, inChild.y}, {inChild.maxX(), inChild.y},
                                  {inChild.x, inChild.maxY()}, {inChild.maxX(), inChild.maxY()}};
        for (Point corner : corners) {
            const Point p = child->toSuperview(corner);
            const double minX = std::min(extent.x, p.x), minY = std::min(extent.y, p.y);
            const double maxX = std::max(extent.maxX(), p.x), maxY = std::max(extent.maxY(), p.y);
            extent = {minX, minY, maxX - minX, maxY - minY};
        }
    }
    return extent;
}

void View::setBounds(Rect bounds)
{
    Size old = bounds_.size();
    // A new origin scrolls the content, so the subviews need laying out again even when the size
    // stays.
    bool moved = bounds.x != bounds_.x || bounds.y != bounds_.y;
    bounds_ = bounds;
    sizeChanged(old);
    if (moved) setNeedsLayout();
}

void View::setCenter(Point center)
{
    // Sets the centre directly: this notes no damage, only moving the display generation on.
    center_ = center;
    noteDisplayChange();
}

void View::setTransform(Transform transform)
{
    transform_ = transform;
    noteDisplayChange();
}

void View::setOrigin(Point origin)
{
    // Keeps the size; setSize keeps the top left corner, so the centre moves by half the change.
    Rect f = frame();
    setFrame({origin.x, origin.y, f.width, f.height});
}

void View::setSize(Size size)
{
    Rect f = frame();
    setFrame({f.x, f.y, size.width, size.height});
}

void View::sizeChanged(Size oldSize)
{
    // The same size calls nothing, so a move alone starts no autoresizing or layout.
    if (oldSize == bounds_.size()) return;
    boundsSizeDidChange(oldSize);
}

void View::boundsSizeDidChange(Size oldSize)
{
    if (autoresizesSubviews_) autoresizeSubviews(oldSize);
    setNeedsLayout();
}

void View::autoresizeSubviews(Size oldSize)
{
    // Copied because a child's resize hooks may change this view's subviews while the loop runs.
    auto children = subviews_;
    for (auto& child : children) child->resizeWithOldSuperviewSize(oldSize, bounds_.size());
}

namespace {
// Shares delta among the flexible parts of one axis in proportion to their sizes (evenly when
// they are all empty), as the platform does.
struct AxisChange {
    double before = 0, size = 0;
};

// Negative parts, such as a child sticking out, count as zero. For a delta of 100 with a flexible
// margin of 20 before, a flexible size of 60 and a fixed margin after: total 80, so 25 goes to the
// margin and 75 to the size. Only the first two shares are returned; the margin after takes
// whatever is left.
AxisChange distribute(double delta, double before, double size, double after, bool flexBefore, bool flexSize,
                      bool flexAfter)
{
    double parts[3] = {flexBefore ? std::max(before, 0.0) : 0, flexSize ? std::max(size, 0.0) : 0,
                       flexAfter ? std::max(after, 0.0) : 0};
    bool flex[3] = {flexBefore, flexSize, flexAfter};
    int count = flexBefore + flexSize + flexAfter;
    if (count == 0) return {};
    double total = parts[0] + parts[1] + parts[2];
    double share[3];
    for (int i = 0; i < 3; ++i)
        share[i] = !flex[i] ? 0 : (total > 0 ? delta * parts[i] / total : delta / count);
    return {share[0], share[1]};
}
}  // namespace

void View::resizeWithOldSuperviewSize(Size oldSize, Size newSize)
{
    // Margins are measured from the frame against the old superview size; the margin after is the
    // old width less the frame's maxX.
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone) return;
    Rect f = frame();
    AxisChange h = distribute(newSize.width - oldSize.width, f.x, f.width, oldSize.width - f.maxX(),
                              m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin);
    AxisChange v = distribute(newSize.height - oldSize.height, f.y, f.height, oldSize.height - f.maxY(),
                              m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin);
    setFrame({f.x + h.before, f.y + v.before, f.width + h.size, f.height + v.size});
}

// The bounds' midpoint lands on the centre. For bounds (0, 0, 100, 50) at centre (60, 40), local
// (0, 0) maps to (10, 15); with a scroll offset of y 200, the midpoint is (50, 225) and the offset
// is (10, -185).
Point View::toSuperview(Point local) const
{
    Point mid = boundsMid();
    // Untransformed, the offset is taken whole, so that a point keeps every digit it had.
    if (transform_.isIdentity()) return {local.x + (center_.x - mid.x), local.y + (center_.y - mid.y)};
    Point v = transform_.apply({local.x - mid.x, local.y - mid.y});
    return {v.x + center_.x, v.y + center_.y};
}

// The exact inverse of toSuperview, taking the same two paths.
Point View::fromSuperview(Point p) const
{
    if (transform_.isIdentity()) {
        Point mid = boundsMid();
        return {p.x - (center_.x - mid.x), p.y - (center_.y - mid.y)};
    }
    Point v = transform_.invert({p.x - center_.x, p.y - center_.y});
    Point mid = boundsMid();
    return {v.x + mid.x, v.y + mid.y};
}

Point View::convertToScreen(Point local) const
{
    Point p = local;
    // The root's own step is applied as well, so screen coordinates are those the root's frame is
    // given in.
    for (const View* v = this; v; v = v->superview_) p = v->toSuperview(p);
    return p;
}

Point View::convertFromScreen(Point screen) const
{
    std::vector<const View*> path;
    // Collected from this view up to the root, then applied from the root down, so each step works
    // in its parent's coordinates.
    for (const View* v = this; v; v = v->superview_) path.push_back(v);
    Point p = screen;
    for (auto it = path.rbegin(); it != path.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

Point View::convertPoint(Point p, const View* to) const
{
    Point screen = convertToScreen(p);
    return to ? to->convertFromScreen(screen) : screen;
}

Point View::convertPointFrom(Point p, const View* from) const
{
    return convertFromScreen(from ? from->convertToScreen(p) : p);
}

// The box around the four converted corners; under a rotation it is larger than the rectangle.
Rect View::convertRect(Rect r, const View* to) const
{
    Point corners[4] = {{r.x, r.y}, {r.maxX(), r.y}, {r.x, r.maxY()}, {r.maxX(), r.maxY()}};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        Point c = convertPoint(corners[i], to);
        if (i == 0 || c.x < minX) minX = c.x;
        if (i == 0 || c.y < minY) minY = c.y;
        if (i == 0 || c.x > maxX) maxX = c.x;
        if (i == 0 || c.y > maxY) maxY = c.y;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect View::screenFrame() const { return convertRect(bounds_, nullptr); }

// ---- look ----

void View::setHidden(bool hidden)
{
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); noteDisplayChange(); }
void View::setBackgroundColor(Color color) { backgroundColor_ = color; setNeedsDisplay(); }
void View::setCornerRadius(double radius) { cornerRadius_ = radius; noteDisplayChange(); }
void View::setBorderWidth(double width) { borderWidth_ = width; noteDisplayChange(); }
void View::setBorderColor(Color color) { borderColor_ = color; noteDisplayChange(); }
void View::setClipsToBounds(bool clips) { clipsToBounds_ = clips; noteDisplayChange(); }
void View::setContentMode(ContentMode mode) { contentMode_ = mode; setNeedsDisplay(); }

View* View::viewWithTag(int tag)
{
    if (tag_ == tag) return this;
    for (auto& child : subviews_)
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- tree ----

void View::detachChild(const View* child)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == child; });
    if (it != subviews_.end()) subviews_.erase(it);
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index)
{
    // A null view and the view itself are ignored.
    if (!view || view.get() == this) return;
    Window* oldWindow = view->window();
    // view may be a reference to an entry of the old parent's subviews; this copy keeps the view
    // alive while it is erased there.
    auto keep = view;
    // A move within this view keeps the link and skips willMoveToSuperview; didMoveToSuperview
    // still runs.
    if (view->superview_ == this) {
        detachChild(view.get());
    } else {
        view->willMoveToSuperview(this);
        if (view->superview_) view->superview_->detachChild(view.get());
        view->superview_ = this;
    }
    // An index past the end appends the view, putting it in front.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    view->didMoveToSuperview();
    // Compares the view's old window with its new one and tells the whole subtree when they
    // differ.
    view->notifyWindowChange(oldWindow);
    setNeedsLayout();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    // A sibling that is not here puts the view on top.
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    size_t index = static_cast<size_t>(it - subviews_.begin());
    if (view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        // The index was counted with the view still in place; removing it first shifts the sibling
        // down. For [a, v, b, s], inserting v below s gives index 3, then 2, and [a, b, v, s].
        if (own - subviews_.begin() < it - subviews_.begin()) --index;
    }
    insertSubviewAt(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
    if (view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        // Same shift as below: for [v, s, b], inserting v above s gives index 2, then 1, and [s,
        // v, b].
        if (own - subviews_.begin() < it - subviews_.begin()) --index;
    }
    insertSubviewAt(view, index);
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // Holds the view while it is erased, since the vector may be its last owner.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    noteDisplayChange();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    noteDisplayChange();
}

void View::removeFromSuperview()
{
    if (!superview_) return;
    Window* oldWindow = window();
    // The view must be owned by a shared_ptr; this reference keeps it alive once the parent drops
    // it.
    auto keep = sharedView();
    View* parent = superview_;
    // Hooks run in order: will before detaching, then did after the link is cleared and the parent
    // is asked to lay out, then the window change.
    willMoveToSuperview(nullptr);
    parent->detachChild(this);
    superview_ = nullptr;
    parent->setNeedsLayout();
    didMoveToSuperview();
    notifyWindowChange(oldWindow);
}

void View::removeAllSubviews()
{
    // Copied because each removal erases the child from subviews_.
    auto children = subviews_;
    for (auto& child : children) child->removeFromSuperview();
}

bool View::isDescendantOf(const View* ancestor) const
{
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

Window* View::window() const
{
    // The window is the tree's root, when that root is a Window; otherwise there is none.
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::notifyWindowChange(Window* oldWindow)
{
    // Every view in the subtree shares this view's window, so one check covers them all.
    if (window() == oldWindow) return;
    std::vector<View*> pending{this};
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        // A view taken off the screen cannot keep the keyboard.
        if (!window() && v->isFirstResponder()) v->resignFirstResponder();
        v->didMoveToWindow();
        // Children are read after didMoveToWindow, so children it adds are also told.
        for (auto& child : v->subviews_) pending.push_back(child.get());
    }
    // A subtree that joins a window is laid out in its next pass.
    if (window()) setNeedsLayout();
}

ViewController* View::viewController() const { return controller_; }

ViewController* View::owningController() const
{
    // Checks this view first, then each superview up to the root.
    for (const View* v = this; v; v = v->superview_)
        if (v->controller_) return v->controller_;
    return nullptr;
}

// ---- layout ----

namespace {
// Shared by every view. The damage is in screen points, and empty means none.
uint64_t gDisplayGeneration = 0;
Rect gScreenDamage;
}  // namespace

uint64_t View::displayGeneration() { return gDisplayGeneration; }
void View::noteDisplayChange() { ++gDisplayGeneration; }

void View::setNeedsDisplay()
{
    needsDisplay_ = true;
    noteDisplayChange();
}

// An empty rectangle, or a view that is not shown, notes nothing. Otherwise the rectangle's box on
// screen is joined to the damage: (0, 0, 10, 10) and then (20, 5, 10, 10) give (0, 0, 30, 15).
void View::setNeedsDisplayInRect(Rect rect)
{
    if (rect.isEmpty() || !isShownOnScreen()) return;
    const Rect screen = convertRect(rect, nullptr);
    // The first rectangle replaces empty damage; joining it to an empty rectangle at the origin
    // would stretch the box to the origin.
    if (gScreenDamage.isEmpty()) {
        gScreenDamage = screen;
        return;
    }
    const double minX = std::min(gScreenDamage.x, screen.x), minY = std::min(gScreenDamage.y, screen.y);
    const double maxX = std::max(gScreenDamage.maxX(), screen.maxX());
    const double maxY = std::max(gScreenDamage.maxY(), screen.maxY());
    gScreenDamage = {minX, minY, maxX - minX, maxY - minY};
}

Rect View::screenDamage() { return gScreenDamage; }

Rect View::takeScreenDamage() { return std::exchange(gScreenDamage, Rect{}); }

void View::setNeedsLayout()
{
    needsLayout_ = true;
    noteDisplayChange();
    // The flag alone would wait for an explicit layoutIfNeeded; scheduling makes the run loop's
    // pass pick it up.
    Window::scheduleLayoutPass();
}

void View::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout called during it stays set for the
        // next pass.
        needsLayout_ = false;
        // Layout may take the view out of its superview; this keeps it alive until the pass is
        // done.
        auto keep = weak_from_this().lock();
        layoutSubviews();
        runLayoutRules();
    }
    auto children = subviews_;
    // Children are visited even when this view was clean, after their parent, and from a copy of
    // the list.
    for (auto& child : children) child->layoutIfNeeded();
}

void View::addLayoutRule(std::function<bool(View&)> rule)
{
    // The rule runs once now and is kept only while it returns true.
    if (rule(*this)) layoutRules_.push_back(std::move(rule));
}

void View::runLayoutRules()
{
    if (layoutRules_.empty()) return;
    // Moved out first, so rules added while these run are kept, with the rules that still return
    // true after them.
    auto rules = std::move(layoutRules_);
    layoutRules_.clear();
    for (auto& rule : rules)
        if (rule(*this)) layoutRules_.push_back(std::move(rule));
}

// The default fits the current size, so sizeToFit changes nothing unless overridden.
Size View::sizeThatFits(Size) const { return bounds_.size(); }

void View::sizeToFit()
{
    Size fit = sizeThatFits({bounds_.width, bounds_.height});
    Rect f = frame();
    setFrame({f.x, f.y, fit.width, fit.height});
}

void View::draw(Painter&, Rect) {}

void View::drawRowSeparator(const View&, Painter&) const {}

// ---- touches ----

bool View::pointInside(Point p) const { return bounds_.contains(p); }

View* View::hitTest(Point p)
{
    // A hidden, nearly transparent or non-interacting view shuts out its whole subtree.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return nullptr;
    bool inside = pointInside(p);
    if (clipsToBounds_ && !inside) return nullptr;
    // The last subview is drawn in front, so it is asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* child = it->get();
        if (View* hit = child->hitTest(child->fromSuperview(p))) return hit;
    }
    // Without clipping, a subview outside the bounds can still be hit, but this view itself only
    // takes points inside.
    return inside ? this : nullptr;
}

bool View::isShownOnScreen() const
{
    if (!window()) return false;
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_ || v->alpha_ < 0.01) return false;
    return true;
}

bool View::escapePressed()
{
    // An escape action comes before closing by tap.
    if (escapeAction_) {
        escapeAction_(*this);
        return true;
    }
    return closesOnEscape_ && performTap();
}

// The single tap of one finger that a finger's tap on this view would fire.
bool View::performTap()
{
    // Fires only the first enabled tap gesture of one tap and one finger.
    for (auto& gesture : tapGestures_) {
        if (!gesture->isEnabled() || gesture->numberOfTaps() != 1 || gesture->numberOfTouches() != 1) continue;
        // The gesture's action may remove the view; this keeps it alive during the call.
        auto keep = weak_from_this().lock();
        gesture->fire();
        return true;
    }
    return false;
}

TapGesture* View::addTapGesture(std::function<void(View&)> action, int numberOfTaps)
{
    tapGestures_.push_back(std::make_unique<TapGesture>(*this, std::move(action), numberOfTaps));
    return tapGestures_.back().get();
}

TapGesture* View::addTwoFingerTapGesture(std::function<void(View&)> action, int numberOfTaps)
{
    tapGestures_.push_back(std::make_unique<TapGesture>(*this, std::move(action), numberOfTaps, 2));
    return tapGestures_.back().get();
}

ContinuousGesture* View::addPanGesture(std::function<void(ContinuousGesture&)> action)
{
    continuousGestures_.push_back(std::make_unique<ContinuousGesture>(*this, ContinuousGesture::Kind::Pan, std::move(action)));
    return continuousGestures_.back().get();
}

ContinuousGesture* View::addPinchGesture(std::function<void(ContinuousGesture&)> action)
{
    continuousGestures_.push_back(std::make_unique<ContinuousGesture>(*this, ContinuousGesture::Kind::Pinch, std::move(action)));
    return continuousGestures_.back().get();
}

void View::removeContinuousGestures() { continuousGestures_.clear(); }

void View::removeTapGestures()
{
    tapGestures_.clear();
    tapSignal_.clear();
    tapSignalGesture_ = nullptr;
}

void View::setTapSignal(std::string signalName, Value object)
{
    // Replaces only the gesture of an earlier signal; other tap gestures stay.
    if (tapSignalGesture_)
        std::erase_if(tapGestures_, [this](auto& g) { return g.get() == tapSignalGesture_; });
    tapSignal_ = std::move(signalName);
    setUserInteractionEnabled(true);
    std::string name = tapSignal_;
    // The name and object are copied into the action, so later calls here do not change a gesture
    // already added.
    tapSignalGesture_ = addTapGesture([name, object](View& view) { view.sendUISignal(name, object); });
}

void View::sendUISignal(const std::string& name, Value object)
{
    UISignal signal(name, this, std::move(object));
    SignalBus::send(signal);
}

bool View::endEditing(bool)
{
    auto* first = dynamic_cast<View*>(Responder::firstResponder());
    // With no first responder, or one outside this view, nothing is resigned and the result is
    // true.
    if (first && first->isDescendantOf(this)) return first->resignFirstResponder();
    return true;
}

// By default asks the superview, and gives null at the root.
View* View::dragTargetFor(Point delta) { return superview_ ? superview_->dragTargetFor(delta) : nullptr; }

Responder* View::nextResponder() const
{
    // A root view's controller comes before its superview in the responder chain.
    if (controller_) return controller_;
    return superview_;
}

}  // namespace platform
