/*
 * Shows a modal sheet of choices over the overlay window. Buttons are kept as titles until showIn,
 * when build creates a panel holding an optional title label and one Button per title.
 * layoutSubviews stacks the rows from the top of the panel, sets the cancel row apart by a gap and
 * pins the panel to the bottom of the sheet. A press by index, by title or by Escape dismisses the
 * sheet first, then tells the delegate and then the handler.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kRowHeight = 44;
constexpr double kGap = 8;
}

const ClassInfo& ActionSheet::classInfo()
{
    static const ClassInfo info("ActionSheet", &View::classInfo());
    return info;
}

ActionSheet::ActionSheet(std::string title) : title_(std::move(title))
{
    setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
}

int ActionSheet::addButton(std::string title)
{
    buttons_.push_back(std::move(title));
    // The index is the position in buttons_, so the first button added is 0.
    return static_cast<int>(buttons_.size()) - 1;
}

int ActionSheet::addCancelButton(std::string title)
{
    // A second call moves the cancel index to the newest button; the earlier one is then laid out
    // as an ordinary row.
    cancelIndex_ = addButton(std::move(title));
    return cancelIndex_;
}

std::string ActionSheet::buttonTitle(int index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

void ActionSheet::build()
{
    // Each show rebuilds from the titles, so buttons added since the last show appear, and
    // buttonViews_ stays aligned index for index with buttons_.
    removeAllSubviews();
    buttonViews_.clear();
    panel_ = std::make_shared<View>();
    addSubview(panel_);
    if (!title_.empty()) {
        auto label = std::make_shared<Label>();
        label->setText(title_);
        label->setFont(Font::system(13));
        label->setTextColor(Color::rgb(143, 143, 143));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::rgb(248, 248, 248));
        // Tag -1 marks the title label, so layoutSubviews can find it among the panel's subviews.
        label->setTag(-1);
        panel_->addSubview(label);
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(buttons_[i]);
        button->setTitleColor(Color::rgb(0, 122, 255));
        button->setBackgroundColor(Color::rgb(248, 248, 248));
        std::weak_ptr<Responder> weak = weak_from_this();
        button->addAction(TouchUpInside, [weak, this, i](Control&) {
            // The weak reference is checked before the raw this is used, so a button firing after
            // the sheet is gone does nothing.
            if (weak.lock()) pressButton(i);
        });
        panel_->addSubview(button);
        buttonViews_.push_back(button);
    }
}

void ActionSheet::layoutSubviews()
{
    if (!panel_) return;
    Rect b = bounds();
    double width = b.width - 2 * kGap;
    double y = 0;
    for (auto& v : panel_->subviews())
        if (v->tag() == -1) {
            v->setFrame({0, 0, width, kRowHeight});
            y = kRowHeight;
        }
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        buttonViews_[i]->setFrame({0, y, width, kRowHeight});
        y += kRowHeight;
    }
    if (cancelIndex_ >= 0) {
        y += kGap;
        buttonViews_[cancelIndex_]->setFrame({0, y, width, kRowHeight});
        y += kRowHeight;
    }
    // Example: a title, two buttons and a cancel give y = 44 + 88 + 8 + 44 = 184, so the panel is
    // 184 high, inset 8 at each side and 8 above the bottom edge.
    panel_->setFrame({kGap, b.height - y - kGap, width, y});
}

void ActionSheet::showIn(View* view)
{
    if (isVisible()) return;
    shownFor_ = view;
    build();
    Window* overlay = Window::overlayWindow();
    setFrame(overlay->bounds());
    setAutoresizingMask(FlexibleSize);
    overlay->addSubview(sharedView());
    overlay->setHidden(false);
    // Rises from the bottom edge; where it ends is where it is at once.
    Animation::run(kSlideDuration, nullptr);
}

void ActionSheet::dismiss()
{
    if (!isVisible()) return;
    // This strong reference lets the sheet outlive its own removal from the overlay during this
    // call.
    auto keep = sharedView();
    Window* overlay = window();
    removeFromSuperview();
    if (overlay) overlay->hideIfEmpty();
}

void ActionSheet::pressButton(int index)
{
    if (index < 0 || index >= numberOfButtons()) return;
    // Keeps the sheet alive through dismissal so the callbacks below run on a live object.
    auto keep = weak_from_this().lock();
    dismiss();
    // Dismissal comes first, so a delegate or handler finds the sheet no longer visible and can
    // show it again.
    didPressButton(index);
}

bool ActionSheet::escapePressed()
{
    if (cancelIndex_ >= 0) pressButton(cancelIndex_);
    return true;
}

bool ActionSheet::pressButton(const std::string& title)
{
    // With duplicate titles, the first one added is pressed.
    auto it = std::find(buttons_.begin(), buttons_.end(), title);
    if (it == buttons_.end()) return false;
    pressButton(static_cast<int>(it - buttons_.begin()));
    return true;
}

void ActionSheet::didPressButton(int index)
{
    if (auto* d = delegate_.get()) d->actionSheetClickedButtonAtIndex(*this, index);
    if (handler_) handler_(*this, index);
}

}  // namespace platform
