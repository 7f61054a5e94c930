#include "platform/ui/TextView.h"

#include "platform/ui/CaretMotion.h"

#include "platform/ui/TextField.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/base/Utf16.h"

#include <algorithm>
#include <utility>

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
    caret_ = utf16Length(text_);
    revealCaret_ = editing_;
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
    caret_ = utf16Length(text_);
    revealCaret_ = true;
    setNeedsLayout();
    if (auto* d = delegate_.get()) d->textViewDidBeginEditing(*this);
    Keyboard::inputDidBegin();
}

void TextView::didResignFirstResponder()
{
    editing_ = false;
    if (caretView_) caretView_->conceal();
    setNeedsLayout();
    if (auto* d = delegate_.get()) d->textViewDidEndEditing(*this);
    didEndEditing();
    Keyboard::inputDidEnd();
}

void TextView::touchesEnded(const Touch& touch)
{
    const Point at = touch.locationIn(this);
    if (editable_ && pointInside(at)) {
        if (!editing_) {
            becomeFirstResponder();
            return;
        }
        // The insertion point goes to the character boundary nearest to the tap.
        const double width = std::max(1.0, bounds().width - textInsets_.left - textInsets_.right);
        const size_t index = TextMeasurer::insertionIndexAt(text_, font_, width,
                                                            {at.x - textInsets_.left, at.y - textInsets_.top});
        caret_ = utf16Length(std::string_view(text_).substr(0, index));
        revealCaret_ = true;
        setNeedsLayout();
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
    caret_ = location + utf16Length(replacement);
    revealCaret_ = true;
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
    if (!typed.empty()) replaceText(std::min(caret_, length), 0, typed);
    return true;
}

bool TextView::deleteBackward()
{
    if (!editing_) return false;
    const size_t at = std::min(caret_, utf16Length(text_));
    if (at == 0) return true;
    size_t last = codePoints(std::string_view(text_).substr(0, utf16ToByteOffset(text_, at))).back() >= 0x10000 ? 2 : 1;
    replaceText(at - last, last, "");
    return true;
}

bool TextView::deleteForward()
{
    if (!editing_) return false;
    const size_t at = std::min(caret_, utf16Length(text_));
    if (const size_t next = CaretMotion::characterAfter(text_, at)) replaceText(at, next, "");
    return true;
}

bool TextView::moveInsertionPoint(CaretMove move)
{
    if (!editing_) return false;
    caret_ = CaretMotion::moved(text_, caret_, move);
    revealCaret_ = true;
    setNeedsLayout();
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
    followKeyboard();
    keepOffsetInRange();
    placeCaret(width);
}

// A text that shrank (sent, cleared) must not stay scrolled past its end, where nothing shows.
void TextView::keepOffsetInRange()
{
    if (isDragging() || isDecelerating()) return;
    const double y = std::clamp(contentOffset().y, minimumOffset().y, maximumOffset().y);
    if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

// While editing, the content may scroll out from under the keyboard's place where it covers
// the view; the inset goes when editing ends.
void TextView::followKeyboard()
{
    double covered = 0;
    if (editing_ && avoidsKeyboard_ && Keyboard::isShown() && window()) {
        const Rect shown = screenFrame();
        covered = std::clamp(shown.maxY() - Keyboard::frame().y, 0.0, shown.height);
    }
    if (covered == keyboardInset_) return;
    EdgeInsets inset = contentInset();
    inset.bottom += covered - keyboardInset_;
    keyboardInset_ = covered;
    setContentInset(inset);
    if (!editing_) setContentOffset({contentOffset().x, std::clamp(contentOffset().y, minimumOffset().y, maximumOffset().y)});
}

// The caret at the insertion point, and (after it moved) the view scrolled so that its line
// shows above the keyboard's place.
void TextView::placeCaret(double width)
{
    if (!caretView_) {
        caretView_ = std::make_shared<InsertionCaret>();
        addSubview(caretView_);
    }
    if (!editing_) {
        caretView_->conceal();
        return;
    }
    const size_t index = utf16ToByteOffset(text_, std::min(caret_, utf16Length(text_)));
    Rect line = TextMeasurer::insertionPoint(text_, font_, width, index);
    line.x = std::clamp(line.x + textInsets_.left, InsertionCaret::kWidth / 2, std::max(InsertionCaret::kWidth / 2, bounds().width - InsertionCaret::kWidth / 2));
    line.y += textInsets_.top;
    caretView_->place(line, textColor_);
    if (!std::exchange(revealCaret_, false)) return;
    const double visible = bounds().height - keyboardInset_;
    double offset = contentOffset().y;
    if (line.maxY() + textInsets_.bottom > offset + visible) offset = line.maxY() + textInsets_.bottom - visible;
    if (line.y - textInsets_.top < offset) offset = line.y - textInsets_.top;
    offset = std::clamp(offset, minimumOffset().y, maximumOffset().y);
    if (offset != contentOffset().y) setContentOffset({contentOffset().x, offset});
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
