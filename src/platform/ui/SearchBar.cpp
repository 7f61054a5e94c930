/*
 * Builds a bar from three subviews (background image, text field, cancel button) and turns the
 * field's events and the button's taps into calls on the bar's delegate. The bar is the field's
 * own delegate, so each text-field callback is mapped to its search-bar counterpart; with no
 * delegate set, editing may begin and every other event is dropped. layoutSubviews places the
 * field 8 points in from each edge, and a shown cancel button takes a 60-point column at the
 * right.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace platform {

const ClassInfo& SearchBar::classInfo()
{
    static const ClassInfo info("SearchBar", &View::classInfo());
    return info;
}

SearchBar::SearchBar(Rect frame) : View(frame)
{
    setBackgroundColor(Color::rgb(201, 201, 206));
    background_ = std::make_shared<ImageView>();
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::white());
    field_->setCornerRadius(5);
    field_->setFont(Font::system(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setDelegate(this);
    cancel_ = std::make_shared<Button>();
    cancel_->setTitle("取消");
    cancel_->setTitleColor(Color::rgb(0, 122, 255));
    cancel_->setHidden(true);
    cancel_->setClosesOnEscape(true);
    // Fires on every edit and passes the field's text as it stands after the change.
    field_->addAction(EditingChanged, [this](Control&) {
        if (auto* d = delegate_.get()) d->searchBarTextDidChange(*this, field_->text());
    });
    // Both actions capture the bar's this, so they reach the bar that owns the subviews.
    cancel_->addAction(TouchUpInside, [this](Control&) {
        if (auto* d = delegate_.get()) d->searchBarCancelButtonClicked(*this);
    });
    addSubview(background_);
    addSubview(field_);
    addSubview(cancel_);
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }
void SearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

void SearchBar::setShowsCancelButton(bool shows, bool)
{
    // Only layoutSubviews reads this flag, so the button appears or hides at the next layout pass.
    showsCancel_ = shows;
    setNeedsLayout();
}

void SearchBar::setBackgroundImage(ImageRef image)
{
    background_->setImage(std::move(image));
    setNeedsLayout();
}

// Focus belongs to the inner field; the bar only forwards to it.
bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

void SearchBar::layoutSubviews()
{
    Rect b = bounds();
    background_->setFrame(b);
    // Example: a 320×44 bar with the button shown puts the button at {260, 0, 60, 44} and the
    // field at {8, 8, 244, 28}; hidden, the field is 304 wide. The std::max calls keep the field's
    // size at zero or more when the bar is smaller than its margins.
    double cancelWidth = showsCancel_ ? 60 : 0;
    cancel_->setHidden(!showsCancel_);
    cancel_->setFrame({b.width - cancelWidth, 0, cancelWidth, b.height});
    field_->setFrame({8, 8, std::max(0.0, b.width - 16 - cancelWidth), std::max(0.0, b.height - 16)});
}

bool SearchBar::textFieldShouldBeginEditing(TextField&)
{
    auto* d = delegate_.get();
    // With no delegate, editing is allowed.
    return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&)
{
    if (auto* d = delegate_.get()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField&)
{
    if (auto* d = delegate_.get()) d->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldReturn(TextField&)
{
    if (auto* d = delegate_.get()) d->searchBarSearchButtonClicked(*this);
    // The search key searches; whether that ends the search is the bar's owner's to say.
    return false;
}

}  // namespace platform
