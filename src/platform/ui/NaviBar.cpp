/*
 * Keeps every live bar in one process-wide list and brings each up to date whenever a navigation
 * item changes, through the listener that the constructor installs. refresh reads the screen the
 * stack shows and builds a signature of what the bar should hold. Only when that signature differs
 * does it take the old buttons down and make new ones. layoutSubviews places them, the title and
 * any title view on every pass, and reapplies the colours. Button touches reach the shown screen
 * as bus signals, and the back button pops the stack.
 */
#include "platform/ui/NaviBar.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SignalBus.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kSideMargin = 8;

// Allocated once and never deleted, so the list is still there for the destructors of bars that
// run late in the program's exit.
std::vector<NaviBar*>& bars()
{
    static std::vector<NaviBar*>* list = new std::vector<NaviBar*>();
    return *list;
}

// Renders a bar button as image, title and custom view address ("-" for none), so that a signature
// changes whenever any of them does.
std::string describe(const std::optional<BarButton>& b)
{
    if (!b) return "-";
    char ptr[32];
    snprintf(ptr, sizeof ptr, "%p", static_cast<const void*>(b->customView.get()));
    return b->imageName + "|" + b->title + "|" + ptr;
}
}  // namespace

const ClassInfo& NaviBar::classInfo()
{
    static const ClassInfo info("NaviBar", &View::classInfo());
    return info;
}

std::string NaviBar::LEFT_TOUCHED() { return signalName("NaviBar", "LEFT_TOUCHED"); }
std::string NaviBar::RIGHT_TOUCHED() { return signalName("NaviBar", "RIGHT_TOUCHED"); }

NaviBar::Look& NaviBar::appearance()
{
    static Look look;
    return look;
}

NaviBar::NaviBar(BoardStack* stack) : stack_(stack)
{
    // Every bar installs the same static function, so the single listener slot ends up pointing at
    // refreshAll however many bars there are.
    NavigationItem::setChangeListener(&NaviBar::refreshAll);
    bars().push_back(this);
    background_ = std::make_shared<ImageView>();
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::boldSystem(17));
    addSubview(background_);
    addSubview(titleLabel_);
}

NaviBar::~NaviBar() { std::erase(bars(), this); }

void NaviBar::refreshAll()
{
    // The loop walks a copy, so bars added to or erased from the list during a refresh do not
    // invalidate its iterators.
    auto all = bars();
    for (NaviBar* bar : all) bar->refresh();
}

void NaviBar::setBackgroundImage(ImageRef image)
{
    ownBackground_ = std::move(image);
    setNeedsLayout();
}

ImageRef NaviBar::backgroundImage() const { return ownBackground_ ? ownBackground_ : appearance().backgroundImage; }

void NaviBar::setTitleColor(Color color)
{
    ownTitleColor_ = color;
    setNeedsLayout();
}

Color NaviBar::titleColor() const { return ownTitleColor_.value_or(appearance().titleColor); }

// The tint would be lost on a coloured bar: there the titles read as the bar's title does.
Color NaviBar::buttonTitleColor() const { return backgroundImage() ? titleColor() : appearance().tintColor; }

ViewController* NaviBar::shownController() const
{
    if (!stack_) return nullptr;
    auto* top = stack_->topViewController();
    return top ? top->navigationItemOwner() : nullptr;
}

void NaviBar::clearButtons()
{
    for (auto* b : {&left_, &right_, &back_})
        if (*b) {
            (*b)->removeFromSuperview();
            b->reset();
        }
    // A custom view is taken off only while this bar still holds it, so a view the screen has
    // since moved elsewhere is left where it is.
    for (auto& v : barViews_)
        if (v->superview() == this) v->removeFromSuperview();
    barViews_.clear();
}

// A button titled with a text (a screen's title, as a back button): the title's width and a
// margin, at least a touch's width; a title wider than the screen shows no more than that of it.
double NaviBar::titledButtonWidth(const std::string& title)
{
    return std::max(44.0, TextMeasurer::lineWidth(title, Font::system(16), MainScreen::width()) + 16);
}

std::shared_ptr<View> NaviBar::makeButton(const BarButton& item, bool left)
{
    // A custom view is sized and owned by the screen; it is only tracked so clearButtons can
    // remove it. It is not stored in left_ or right_, which is why layoutSubviews looks it up
    // through the item.
    if (item.customView) {
        barViews_.push_back(item.customView);
        addSubview(item.customView);
        return item.customView;
    }
    auto button = std::make_shared<Button>();
    Size size{44, 44};
    if (!item.imageName.empty()) {
        button->setImageNamed(item.imageName);
        Size image = button->image()->size();
        // An image with a zero or negative side keeps the 44 by 44 touch size.
        if (image.width > 0 && image.height > 0) size = image;
        if (left) button->setContentHorizontalAlignment(HorizontalAlignment::Left);
    } else {
        button->setTitle(item.title);
        button->setTitleColor(buttonTitleColor());
        button->setTitleFont(Font::system(16));
        size = {titledButtonWidth(item.title), 44};
    }
    button->setFrame({0, 0, size.width, size.height});
    std::weak_ptr<Responder> weak = weak_from_this();
    // The weak reference lets a touch arriving after the bar is gone do nothing.
    button->addAction(TouchUpInside, [weak, this, left](Control&) {
        if (weak.lock()) sendTouched(left);
    });
    addSubview(button);
    (left ? left_ : right_) = button;
    return button;
}

void NaviBar::sendTouched(bool left)
{
    // The signal goes to whichever screen is shown at touch time; with no stack or no top screen
    // the touch is dropped.
    ViewController* owner = shownController();
    if (!owner) return;
    UISignal signal(left ? LEFT_TOUCHED() : RIGHT_TOUCHED(), (left ? left_ : right_).get());
    SignalBus::sendFrom(owner, signal);
}

void NaviBar::refresh()
{
    ViewController* owner = shownController();
    const NavigationItem* item = owner ? &owner->navigationItem() : nullptr;
    // Only a screen pushed on this stack goes back on it; a screen shown inside another (a tab's
    // page) has nothing of its own to go back to.
    bool showBack = item && !item->leftButton() && !item->hidesBackButton() && stack_ &&
                    stack_->viewControllers().size() > 1 && stack_->viewControllers().back().get() == owner;
    std::string backTitle;
    if (showBack) {
        auto& entries = stack_->viewControllers();
        // The screen just below the top gives the title; the size check above keeps this index at
        // zero or more. An untitled screen falls back to a fixed title.
        backTitle = entries[entries.size() - 2]->title();
        if (backTitle.empty()) backTitle = "返回";
    }
    shownTitle_ = owner ? owner->title() : std::string();
    char ownerPtr[32];
    snprintf(ownerPtr, sizeof ownerPtr, "%p", static_cast<const void*>(owner));
    // Example: the shown screen at some address, with no buttons and "List" beneath it, gives
    // "<address>/-/-/List/". A change of button title, image, custom view, back title or title
    // view, or a different screen, yields a new string and a rebuild.
    std::string signature = std::string(ownerPtr) + "/" + (item ? describe(item->leftButton()) : "") + "/" +
                            (item ? describe(item->rightButton()) : "") + "/" + (showBack ? backTitle : "") + "/" +
                            (item && item->titleView() ? "tv" : "");
    // Layout is requested even when nothing is rebuilt, since the title and colours may have
    // changed without touching the signature.
    setNeedsLayout();
    if (signature == signature_) return;
    signature_ = signature;

    clearButtons();
    // With no shown screen the bar is left empty, but the signature is kept, so the next refresh
    // with no screen stays a no-op.
    if (!item) return;
    if (item->leftButton()) {
        makeButton(*item->leftButton(), true);
    } else if (showBack) {
        back_ = std::make_shared<Button>();
        back_->setTitle(backTitle);
        back_->setTitleColor(buttonTitleColor());
        back_->setTitleFont(Font::system(16));
        back_->setFrame({0, 0, titledButtonWidth(backTitle), 44});
        std::weak_ptr<Responder> weak = weak_from_this();
        back_->addAction(TouchUpInside, [weak, this](Control&) {
            // The stack is checked at touch time because forgetStack may have cleared it since the
            // button was made.
            if (weak.lock() && stack_) stack_->pop(true);
        });
        addSubview(back_);
    }
    if (item->rightButton()) makeButton(*item->rightButton(), false);
    if (item->titleView()) {
        barViews_.push_back(item->titleView());
        addSubview(item->titleView());
    }
}

void NaviBar::layoutSubviews()
{
    Rect b = bounds();
    background_->setFrame(b);
    background_->setImage(backgroundImage());
    // A background picture gets a clear bar colour so that it shows; without one, the look's bar
    // colour fills the bar.
    setBackgroundColor(backgroundImage() ? Color::clear() : appearance().barColor);

    auto place = [&](View* v, bool left) -> double {
        if (!v) return 0;
        Rect f = v->frame();
        double x = left ? kSideMargin : b.width - kSideMargin - f.width;
        v->setFrame({x, (b.height - f.height) / 2, f.width, f.height});
        // The width used on that side, including its margin; an absent view uses none.
        return f.width + kSideMargin;
    };
    ViewController* owner = shownController();
    const NavigationItem* item = owner ? &owner->navigationItem() : nullptr;
    // A screen's own left button wins over the back button; both are kept in members, while a
    // custom view is found through the item.
    View* leftView = left_ ? left_.get() : back_ ? back_.get()
                     : (item && item->leftButton() && item->leftButton()->customView) ? item->leftButton()->customView.get()
                                                                                       : nullptr;
    View* rightView = right_ ? right_.get()
                      : (item && item->rightButton() && item->rightButton()->customView) ? item->rightButton()->customView.get()
                                                                                          : nullptr;
    // The wider side is reserved on both sides to keep the title centred. Example: a 320-wide bar
    // with a 52-wide back button and no right button gives side 60, so the title is 320 - 2 × 68 =
    // 184 wide at x 68.
    double side = std::max(place(leftView, true), place(rightView, false));
    titleLabel_->setText(shownTitle_);
    titleLabel_->setTextColor(titleColor());
    // The look may have changed since the buttons were made.
    for (auto* b : {&left_, &right_, &back_})
        if (*b) (*b)->setTitleColor(buttonTitleColor());
    double width = std::max(0.0, b.width - 2 * (side + kSideMargin));
    titleLabel_->setFrame({(b.width - width) / 2, 0, width, b.height});
    // A title view replaces the text title and is centred at its own size.
    titleLabel_->setHidden(item && item->titleView());
    if (item && item->titleView()) {
        Rect f = item->titleView()->frame();
        item->titleView()->setFrame({(b.width - f.width) / 2, (b.height - f.height) / 2, f.width, f.height});
    }
}

}  // namespace platform
