#pragma once

#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/gfx/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ContinuousGesture;
class Painter;
class TapGesture;
class ViewController;
class Window;

// Where an editing key moves the insertion point: a character (a whole one: a surrogate pair,
// a letter with its combining marks) back or on, the start or end of the line, or a line up or
// down (a one-line input has no line above or below: up goes to its start, down to its end).
enum class CaretMove { Back, Forward, LineStart, LineEnd, LineUp, LineDown };

// How a view follows its superview's size (the bits keep the platform's values).
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
    FlexibleMargins = FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin,
    FlexibleSize = FlexibleWidth | FlexibleHeight,
};

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right };

// A rectangle of the headless view tree. Geometry is in points: the frame is the bounds turned
// by the transform around the centre, in the superview's coordinates; the bounds' origin is the
// scroll offset of the content. The tree owns its subviews; the superview link is plain (a
// view leaves its superview before the superview goes) and the owning controller is weak.
class View : public Responder {
public:
    View();
    explicit View(Rect frame);
    ~View() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // ---- geometry ----
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    void setBounds(Rect bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const Transform& transform() const { return transform_; }
    void setTransform(Transform transform);
    double x() const { return frame().x; }
    double y() const { return frame().y; }
    double width() const { return bounds_.width; }
    double height() const { return bounds_.height; }
    void setOrigin(Point origin);
    void setSize(Size size);

    // Points between this view's coordinates and another view's (nullptr: the screen).
    Point convertPoint(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRect(Rect r, const View* to) const;
    Point convertToScreen(Point local) const;
    Point convertFromScreen(Point screen) const;
    // This view's bounds on the screen.
    Rect screenFrame() const;

    // ---- look ----
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    Color tintColor() const { return tintColor_; }
    void setTintColor(Color color) { tintColor_ = color; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // ---- tree ----
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adding a view that is already a subview (here or elsewhere) moves it to the top here.
    template <class T>
    T* addSubview(const std::shared_ptr<T>& view)
    {
        insertSubviewAt(view, subviews_.size());
        return view.get();
    }
    void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View* ancestor) const;
    Window* window() const;
    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }

    // The controller whose root view this is (nullptr for other views).
    ViewController* viewController() const;
    // Set by the controller that owns this view as its root, cleared when it goes.
    void setViewController(ViewController* controller) { controller_ = controller; }
    // The nearest controller whose view holds this one: signals stop there.
    ViewController* owningController() const;

    // ---- layout ----
    // Layout is deferred to a layout pass on the run loop (or layoutIfNeeded), so a view is
    // laid out once its owner has finished setting it up.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    // A rule run on every layout of this view (after layoutSubviews) and once now; it keeps
    // running while it returns true.
    void addLayoutRule(std::function<bool(View&)> rule);
    bool needsLayout() const { return needsLayout_; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // ---- drawing ----
    // What the view shows of its own (not its subviews), with the origin at the top left of its
    // bounds: the standard controls and the views that draw themselves override it; the
    // painter is the drawing layer's.
    virtual void draw(Painter& painter, Rect dirty);
    // A container that rules a line under each of its rows (a table) draws a row's line here,
    // called from the row's own draw(); other views draw none.
    virtual void drawRowSeparator(const View& row, Painter& painter) const;
    void setNeedsDisplay();
    // Only a rectangle (in this view's coordinates) looks different and nothing moved: a blink
    // or a step of a spinner. The window redraws just that part of the screen; the display
    // generation does not move. Nothing is noted for a view not shown.
    void setNeedsDisplayInRect(Rect rect);
    // The part of the screen (in screen points) such changes touched since the last take, and
    // forgets it; empty when none.
    static Rect takeScreenDamage();
    static Rect screenDamage();
    bool needsDisplay() const { return needsDisplay_; }
    // Moves on whenever any view may look different (display, layout, geometry, look or tree),
    // so that a window redraws only after a change.
    static uint64_t displayGeneration();
    static void noteDisplayChange();
    void clearNeedsDisplay() { needsDisplay_ = false; }

    // ---- touches ----
    // The deepest visible view taking touches at p (in this view's coordinates). A view that
    // clips keeps touches outside it from its subviews; one that does not lets its subviews
    // be touched where they stick out, as they are seen.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const;
    // In a window, with no hidden or fully transparent view on the way up.
    bool isShownOnScreen() const;

    TapGesture* addTapGesture(std::function<void(View&)> action, int numberOfTaps = 1);
    void removeTapGestures();
    const std::vector<std::unique_ptr<TapGesture>>& tapGestures() const { return tapGestures_; }
    // A tap of two fingers (numberOfTaps of them).
    TapGesture* addTwoFingerTapGesture(std::function<void(View&)> action, int numberOfTaps = 1);
    // Pans and pinches on this view.
    ContinuousGesture* addPanGesture(std::function<void(ContinuousGesture&)> action);
    ContinuousGesture* addPinchGesture(std::function<void(ContinuousGesture&)> action);
    void removeContinuousGestures();
    const std::vector<std::unique_ptr<ContinuousGesture>>& continuousGestures() const { return continuousGestures_; }
    // Makes the view tappable: a tap sends the signal with the object from this view.
    void setTapSignal(std::string signalName, Value object = Value());
    const std::string& tapSignal() const { return tapSignal_; }

    // Sends a signal from this view (routed by SignalBus).
    void sendUISignal(const std::string& name, Value object = Value());

    // Controls follow their own touches: taps on them do not reach tap recognisers above.
    virtual bool tracksTouchesItself() const { return false; }
    // A drag that starts here selects text (a text input, as the desktop's do): it is this view's
    // own, neither scrolling what holds it nor going to a pan recogniser.
    virtual bool selectsByDragging() const { return false; }
    // The scroll view (this or above) that takes a finger moving by delta.
    virtual View* dragTargetFor(Point delta);
    virtual void dragBegan(Point) {}
    virtual void dragMoved(Point) {}
    virtual void dragEnded(Point) {}
    // Notches of the mouse wheel over this view (positive y: towards the end, as a finger
    // moving up); false when the view does not turn by the wheel itself, so the scroll view
    // under the pointer takes them.
    virtual bool wheelTurned(Point /*notches*/) { return false; }
    // Keys typed while this view is the first responder ("\n" is the return key); typing
    // replaces the selection.
    virtual bool insertText(const std::string&) { return false; }
    // The selection goes, or else the character before the insertion point (the backspace key).
    virtual bool deleteBackward() { return false; }
    // The selection goes, or else the character after the insertion point (the delete key).
    virtual bool deleteForward() { return false; }
    // The insertion point moves by the move; extending (Shift held) moves the selection's moving
    // end instead, its other end staying where it was.
    virtual bool moveInsertionPoint(CaretMove, bool /*extendSelection*/) { return false; }
    // Everything selected (Ctrl+A); false when the view takes no typing.
    virtual bool selectAll() { return false; }
    // The selected text for the clipboard; empty when nothing is selected or the text may not
    // leave the view (a secret).
    virtual std::string selectedText() const { return {}; }
    // The Escape key: what this view's own cancel or close does (a sheet's cancel entry, a
    // picker's "取消", a menu's cover); false when it has none, so the key goes on behind it.
    virtual bool escapePressed();
    // Marks the view as the cancel or close of what it belongs to: Escape does what a tap on it
    // does.
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    // What Escape does for a view that a tap does not close (a drop-down list, which a pick
    // closes): it takes the key before what lies behind it.
    void setEscapeAction(std::function<void(View&)> action) { escapeAction_ = std::move(action); }
    // What a tap on the view does, done without a finger; false when a tap does nothing there.
    virtual bool performTap();

    // Resigns the first responder if it is this view or inside it.
    bool endEditing(bool force = true);

    Responder* nextResponder() const override;

    // ---- description (dumps, finding views by text) ----
    virtual std::string displayText() const { return {}; }
    // Extra state words for dumps ("selected", "on", "disabled").
    virtual std::string stateText() const { return {}; }

protected:
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void boundsSizeDidChange(Size oldSize);
    void notifyWindowChange(Window* oldWindow);

private:
    // Notes the screen's part the view and its shown subviews cover, when it is shown.
    void damageWhereShown();
    Rect drawnExtent() const;
    Point center_;
    Rect bounds_;
    Transform transform_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    bool opaque_ = true;
    Color backgroundColor_ = Color::clear();
    Color tintColor_ = Color::rgb(0, 122, 255);
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool clipsToBounds_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    bool closesOnEscape_ = false;
    std::function<void(View&)> escapeAction_;

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    ViewController* controller_ = nullptr;
    std::vector<std::unique_ptr<TapGesture>> tapGestures_;
    std::vector<std::unique_ptr<ContinuousGesture>> continuousGestures_;
    std::string tapSignal_;
    TapGesture* tapSignalGesture_ = nullptr;
    std::vector<std::function<bool(View&)>> layoutRules_;

    Point boundsMid() const { return {bounds_.x + bounds_.width / 2, bounds_.y + bounds_.height / 2}; }
    Point toSuperview(Point local) const;
    Point fromSuperview(Point p) const;
    void detachChild(const View* child);
    void autoresizeSubviews(Size oldSize);
    void resizeWithOldSuperviewSize(Size oldSize, Size newSize);
    void sizeChanged(Size oldSize);
    void runLayoutRules();
};

}  // namespace platform
