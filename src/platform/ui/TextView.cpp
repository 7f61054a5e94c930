#include "platform/ui/TextView.h"

#include "platform/ui/TextField.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/base/Utf16.h"

#include <algorithm>

namespace platform {

const ClassInfo& TextView::classInfo()
{
    static const ClassInfo info("TextView", &ScrollView::classInfo());
    return info;
}

TextView::TextView() { setShowsHorizontalScrollIndicator(false); }

TextView::TextView(Rect frame) : ScrollView(frame) { setShowsHorizontalScrollIndicator(false); }

void TextView::setText(std::string text)
{
    text_ = std::move(text);
    setNeedsLayout();
    textDidChange();
}

void TextView::setPlaceholder(std::string placeholder)
{
    placeholder_ = std::move(placeholder);
    setNeedsLayout();
}

void TextView::setFont(Font font)
{
    font_ = std::move(font);
    setNeedsLayout();
}

void TextView::setTextInsets(EdgeInsets insets)
{
    textInsets_ = insets;
    setNeedsLayout();
}

double TextView::contentHeightForText() const
{
    double width = std::max(1.0, bounds().width - textInsets_.left - textInsets_.right);
    double textHeight = text_.empty() ? TextMeasurer::lineHeight(font_)
                                      : TextMeasurer::textSize(text_, font_, {width, TextMeasurer::kNoLimit}).height;
    return textHeight + textInsets_.top + textInsets_.bottom;
}

bool TextView::canBecomeFirstResponder() const { return editable_ && isUserInteractionEnabled(); }

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto* d = delegate_.get(); d && !d->textViewShouldBeginEditing(*this)) return false;
    willBeginEditing();
    return ScrollView::becomeFirstResponder();
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder()) return true;
    if (auto* d = delegate_.get(); d && !d->textViewShouldEndEditing(*this)) return false;
    return ScrollView::resignFirstResponder();
}

void TextView::didBecomeFirstResponder()
{
    editing_ = true;
    if (auto* d = delegate_.get()) d->textViewDidBeginEditing(*this);
    Keyboard::inputDidBegin();
}

void TextView::didResignFirstResponder()
{
    editing_ = false;
    if (auto* d = delegate_.get()) d->textViewDidEndEditing(*this);
    didEndEditing();
    Keyboard::inputDidEnd();
}

void TextView::touchesEnded(const Touch& touch)
{
    if (editable_ && pointInside(touch.locationIn(this))) {
        becomeFirstResponder();
        return;
    }
    ScrollView::touchesEnded(touch);
}

void TextView::textDidChange()
{
    if (auto* d = delegate_.get()) d->textViewDidChange(*this);
}

bool TextView::replaceText(size_t location, size_t length, const std::string& replacement)
{
    if (auto* d = delegate_.get(); d && !d->textViewShouldChangeText(*this, location, length, replacement))
        return false;
    size_t from = utf16ToByteOffset(text_, location);
    size_t to = utf16ToByteOffset(text_, location + length);
    text_ = text_.substr(0, from) + replacement + text_.substr(to);
    setNeedsLayout();
    textDidChange();
    return true;
}

bool TextView::insertText(const std::string& text)
{
    if (!editing_) return false;
    auto keep = weak_from_this().lock();
    if (text == "\n" && returnKeyTaken()) return true;
    std::string typed = text == "\n" ? text : filterForKeyboard(text, keyboardType_);
    size_t length = utf16Length(text_);
    if (maxLength_ > 0) typed = utf16Prefix(typed, maxLength_ > length ? maxLength_ - length : 0);
    if (!typed.empty()) replaceText(length, 0, typed);
    return true;
}

bool TextView::deleteBackward()
{
    if (!editing_ || text_.empty()) return editing_;
    size_t last = codePoints(text_).back() >= 0x10000 ? 2 : 1;
    replaceText(utf16Length(text_) - last, last, "");
    return true;
}

void TextView::layoutSubviews()
{
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setNumberOfLines(0);
        insertSubviewAt(textLabel_, 0);
    }
    Rect b = bounds();
    double width = std::max(0.0, b.width - textInsets_.left - textInsets_.right);
    double height = contentHeightForText();
    setContentSize({b.width, height});
    bool empty = text_.empty();
    // A copy only when it changed: the text may be long, and layout passes are many.
    const std::string& shown = empty ? placeholder_ : text_;
    if (textLabel_->text() != shown)
        textLabel_->setText(shown);
    textLabel_->setFont(font_);
    textLabel_->setTextColor(empty ? Color::rgb(199, 199, 205) : textColor_);
    textLabel_->setTextAlignment(alignment_);
    textLabel_->setFrame({textInsets_.left, textInsets_.top, width, height - textInsets_.top - textInsets_.bottom});
}

std::string TextView::stateText() const
{
    std::string s;
    if (editing_) s = "editing";
    if (text_.empty() && !placeholder_.empty()) s += (s.empty() ? "" : " ") + std::string("placeholder=") + placeholder_;
    if (!editable_) s += (s.empty() ? "" : " ") + std::string("read-only");
    return s;
}

}  // namespace platform
