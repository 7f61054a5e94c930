/*
 * Builds a modal alert and shows it on the overlay window. Titles and the cancel index are stored
 * as plain data. show builds the panel, the labels, the optional field and one button per title.
 * It then adds the alert to the overlay and to a process-wide list of shown alerts. layoutSubviews
 * stacks the panel's parts from the top and centres the panel. A tap goes through pressButton,
 * which dismisses the alert before didPressButton runs. So the delegate and the handler see the
 * alert already closed and may show another one. dismiss takes the alert out of the list and the
 * overlay, and hides the overlay once it is empty.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NoticeText.h"
#include "platform/ui/TextField.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;
// The room between an input's border and its text.
constexpr double kFieldMargin = 6;
// The room for the title and the message.
constexpr double kTextWidth = kPanelWidth - 32;

// The title or the message as the alert shows it: a few lines of it (a server's text may be of
// any length).
std::shared_ptr<Label> noticeLabel(const std::string& text, const Font& font)
{
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(NoticeText::kMaxLines);
    label->setText(NoticeText::fit(text, font, kTextWidth).text);
    return label;
}

std::vector<AlertView*>& shown()
{
    // The list is never deleted, so it is never destroyed during program exit.
    static std::vector<AlertView*>* list = new std::vector<AlertView*>();
    return *list;
}
}  // namespace

const ClassInfo& AlertView::classInfo()
{
    static const ClassInfo info("AlertView", &View::classInfo());
    return info;
}

AlertView::AlertView(std::string title, std::string message, std::string cancelTitle,
                     std::vector<std::string> otherTitles)
    : title_(std::move(title)), message_(std::move(message))
{
    setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
    // With an empty cancel title there is no cancel button and cancelIndex_ stays -1, so the other
    // titles start at index 0.
    if (!cancelTitle.empty()) {
        buttons_.push_back(std::move(cancelTitle));
        cancelIndex_ = 0;
    }
    for (auto& t : otherTitles) buttons_.push_back(std::move(t));
}

int AlertView::addButton(std::string title)
{
    buttons_.push_back(std::move(title));
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitle(int index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

std::vector<std::string> AlertView::buttonTitles() const { return buttons_; }

void AlertView::setAlertStyle(AlertStyle style)
{
    style_ = style;
    // The field is made once and kept. Setting Default afterwards does not remove it, because
    // build adds the field whenever it exists, whatever the style.
    if (style == AlertStyle::PlainTextInput && !field_) {
        field_ = std::make_shared<TextField>();
        field_->setBorderStyle(BorderStyle::Line);
        field_->setBorderWidth(0.5);
        field_->setFont(Font::system(13));
        // An inner margin on either side keeps the text off the border.
        for (bool left : {true, false}) {
            auto margin = std::make_shared<View>(Rect{0, 0, kFieldMargin, 1});
            margin->setUserInteractionEnabled(false);
            left ? field_->setLeftView(margin) : field_->setRightView(margin);
        }
    }
}

std::string AlertView::inputText() const { return field_ ? field_->text() : std::string(); }

void AlertView::build()
{
    // The alert is rebuilt on each show, so buttons added after an earlier show appear the next
    // time it is shown.
    removeAllSubviews();
    buttonViews_.clear();
    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(Color::rgb(248, 248, 248));
    panel_->setCornerRadius(7);
    addSubview(panel_);
    titleLabel_ = noticeLabel(title_, Font::boldSystem(17));
    messageLabel_ = noticeLabel(message_, Font::system(14));
    panel_->addSubview(titleLabel_);
    panel_->addSubview(messageLabel_);
    if (field_) panel_->addSubview(field_);
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(buttons_[i]);
        button->setTitleColor(Color::rgb(0, 122, 255));
        // The cancel button is the only one with a bold title.
        button->setTitleFont(i == cancelIndex_ ? Font::boldSystem(17) : Font::system(17));
        // The action also holds a raw this; the weak reference makes a tap do nothing once the
        // alert has been destroyed.
        std::weak_ptr<Responder> weak = weak_from_this();
        button->addAction(TouchUpInside, [weak, this, i](Control&) {
            if (weak.lock()) pressButton(i);
        });
        panel_->addSubview(button);
        buttonViews_.push_back(button);
    }
}

void AlertView::layoutSubviews()
{
    if (!panel_) return;
    Rect b = bounds();
    const double inner = kTextWidth;
    double y = 20;
    auto place = [&](Label& label) {
        // An empty title or message is hidden and takes no vertical room.
        if (label.text().empty()) {
            label.setHidden(true);
            return;
        }
        // No more of a text than a screen's height of it can show.
        double h = TextMeasurer::textSize(label.text(), label.font(), {inner, MainScreen::height()},
                                          label.numberOfLines()).height;
        label.setFrame({16, y, inner, h});
        y += h + 8;
    };
    place(*titleLabel_);
    place(*messageLabel_);
    if (field_) {
        field_->setFrame({16, y, inner, 26});
        y += 34;
    }
    y += 8;
    // Exactly two buttons sit side by side; any other count is stacked full width.
    bool sideBySide = buttonViews_.size() == 2;
    if (sideBySide) {
        // The cancel button sits on the left.
        int left = cancelIndex_ == 1 ? 1 : 0;
        buttonViews_[left]->setFrame({0, y, kPanelWidth / 2, kButtonHeight});
        buttonViews_[1 - left]->setFrame({kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight});
        y += kButtonHeight;
    } else {
        // The stacked order puts the cancel button last; for three buttons with cancel 0, the
        // order is 1, 2, 0.
        std::vector<int> order;
        for (int i = 0; i < numberOfButtons(); ++i)
            if (i != cancelIndex_) order.push_back(i);
        if (cancelIndex_ >= 0) order.push_back(cancelIndex_);
        for (int i : order) {
            buttonViews_[i]->setFrame({0, y, kPanelWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    // The panel's height is the final y. A title alone with one button gives 20 + h + 8 + 8 + 44,
    // and the panel is centred vertically by that height.
    panel_->setFrame({(b.width - kPanelWidth) / 2, (b.height - y) / 2, kPanelWidth, y});
}

void AlertView::show()
{
    // Showing an alert that already has a superview does nothing, so it is never added twice to
    // the list.
    if (isVisible()) return;
    build();
    Window* overlay = Window::overlayWindow();
    setFrame(overlay->bounds());
    setAutoresizingMask(FlexibleSize);
    overlay->addSubview(sharedView());
    overlay->setHidden(false);
    // The alert is appended after it joins the overlay, so topAlert returns the newest alert.
    shown().push_back(this);
    if (field_) field_->becomeFirstResponder();
}

void AlertView::dismiss()
{
    if (!isVisible()) return;
    // The local reference keeps the alert alive while it is removed from the overlay, which may
    // hold another owner.
    auto keep = sharedView();
    std::erase(shown(), this);
    endEditing(true);
    // The window is read before the removal, because the alert is no longer in it afterwards.
    Window* overlay = window();
    removeFromSuperview();
    if (overlay) overlay->hideIfEmpty();
}

void AlertView::pressButton(int index)
{
    if (index < 0 || index >= numberOfButtons()) return;
    // This keeps the alert alive through dismiss, so didPressButton can still run on it.
    auto keep = weak_from_this().lock();
    dismiss();
    didPressButton(index);
}

bool AlertView::pressButton(const std::string& title)
{
    // When titles repeat, the first match wins.
    auto it = std::find(buttons_.begin(), buttons_.end(), title);
    if (it == buttons_.end()) return false;
    pressButton(static_cast<int>(it - buttons_.begin()));
    return true;
}

void AlertView::didPressButton(int index)
{
    if (auto* d = delegate_.get()) d->alertViewClickedButtonAtIndex(*this, index);
    if (handler_) handler_(*this, index);
}

std::vector<AlertView*> AlertView::shownAlerts() { return shown(); }

AlertView* AlertView::topAlert() { return shown().empty() ? nullptr : shown().back(); }

void AlertView::dismissAll()
{
    // The list is copied because each dismiss erases an entry from it during the loop.
    auto all = shown();
    for (auto* a : all) a->dismiss();
}

}  // namespace platform
