/*
 * Implements a one-line text field whose TextEditor holds the text and selection. Every change the
 * editor wants comes back through replaceText, where the delegate may refuse it before
 * editor_.replace applies it and the field relays out and sends EditingChanged. The subviews are
 * made on the first layout pass. layoutSubviews then places the left view, clear button and right
 * view before layOutText positions the text, its scroll, the selection tint and the caret.
 * Becoming or resigning first responder asks the delegate, and the did-callbacks flip editing_,
 * send actions and tell the keyboard. Key input is refused unless editing_ is set, and touch
 * points become UTF-16 offsets through unitsAt.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/CaretMotion.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SelectionHighlight.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>

namespace platform {

namespace {

const Color kBorderColor = Color::rgb(204, 204, 204);

}  // namespace

// Works code point by code point. For example, "+1 (555)" becomes "+1555" on PhonePad and "1555"
// on NumberPad, while any other keyboard type keeps the text as it is.
std::string filterForKeyboard(const std::string& text, KeyboardType type)
{
    auto allowed = [type](char32_t c) {
        bool digit = c >= '0' && c <= '9';
        switch (type) {
        case KeyboardType::NumberPad: return digit;
        case KeyboardType::PhonePad: return digit || c == '*' || c == '#' || c == '+';
        case KeyboardType::DecimalPad: return digit || c == '.';
        default: return true;
        }
    };
    std::string out;
    for (char32_t c : codePoints(text))
        if (allowed(c)) out += toUtf8(c);
    return out;
}

const ClassInfo& TextField::classInfo()
{
    // Built once on first use, with Control's info as its parent.
    static const ClassInfo info("TextField", &Control::classInfo());
    return info;
}

// Not opaque: only the RoundedRect border style fills its box, so the other styles let what lies
// behind show through.
TextField::TextField() { setOpaque(false); }

TextField::TextField(Rect frame) : Control(frame) { setOpaque(false); }

void TextField::ensureParts()
{
    // All parts are made together, so the label being present means every part exists.
    if (textLabel_) return;
    backgroundView_ = std::make_shared<ImageView>();
    textLabel_ = std::make_shared<Label>();
    textClip_ = std::make_shared<View>();
    textClip_->setClipsToBounds(true);
    textClip_->setUserInteractionEnabled(false);
    caretView_ = std::make_shared<InsertionCaret>();
    highlight_ = std::make_shared<SelectionHighlight>();
    // Order sets stacking: the tint under the text and the caret above it. Background and clip go
    // at indices 0 and 1, below the side views and clear button added later.
    textClip_->addSubview(highlight_);
    textClip_->addSubview(textLabel_);
    textClip_->addSubview(caretView_);
    insertSubviewAt(backgroundView_, 0);
    insertSubviewAt(textClip_, 1);
}

void TextField::setText(std::string text)
{
    editor_.setText(std::move(text));
    setNeedsLayout();
}

void TextField::setPlaceholder(std::string placeholder)
{
    placeholder_ = std::move(placeholder);
    setNeedsLayout();
}

void TextField::setFont(Font font)
{
    font_ = std::move(font);
    setNeedsLayout();
}

void TextField::setBackground(ImageRef image)
{
    background_ = std::move(image);
    setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view, ViewMode mode)
{
    // The old view leaves the field first; passing null just removes it.
    if (left_) left_->removeFromSuperview();
    left_ = std::move(view);
    leftMode_ = mode;
    if (left_) addSubview(left_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view, ViewMode mode)
{
    if (right_) right_->removeFromSuperview();
    right_ = std::move(view);
    rightMode_ = mode;
    if (right_) addSubview(right_);
    setNeedsLayout();
}

void TextField::setLeftViewMode(ViewMode mode) { leftMode_ = mode; setNeedsLayout(); }
void TextField::setRightViewMode(ViewMode mode) { rightMode_ = mode; setNeedsLayout(); }
void TextField::setClearButtonMode(ViewMode mode) { clearMode_ = mode; setNeedsLayout(); }

bool TextField::shows(ViewMode mode) const
{
    switch (mode) {
    case ViewMode::Always: return true;
    case ViewMode::WhileEditing: return editing_;
    case ViewMode::UnlessEditing: return !editing_;
    // Never, like any value not listed, shows nothing.
    default: return false;
    }
}

// Null until a layout pass has made the button, and while it is hidden.
Button* TextField::clearButton() const { return clear_ && !clear_->isHidden() ? clear_.get() : nullptr; }

bool TextField::canBecomeFirstResponder() const { return isEnabled() && isUserInteractionEnabled(); }

bool TextField::becomeFirstResponder()
{
    // An existing focus succeeds without asking the delegate again. Otherwise, the field must be
    // enabled and interactive and the delegate must consent, and willBeginEditing runs before
    // Control switches the focus.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto* d = delegate_.get(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    willBeginEditing();
    return Control::becomeFirstResponder();
}

bool TextField::resignFirstResponder()
{
    // Not being first responder counts as resigned; a refusing delegate keeps the focus here.
    if (!isFirstResponder()) return true;
    if (auto* d = delegate_.get(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return Control::resignFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
    editing_ = true;
    // Editing always starts with the insertion point at the end, dropping any earlier selection.
    editor_.selection().collapse(utf16Length(editor_.text()));
    setNeedsLayout();
    sendActions(EditingDidBegin);
    if (auto* d = delegate_.get()) d->textFieldDidBeginEditing(*this);
    Keyboard::inputDidBegin();
}

void TextField::didResignFirstResponder()
{
    editing_ = false;
    // Drops the selection but keeps the insertion point where it was.
    editor_.selection().collapse(editor_.selection().caret());
    if (caretView_) caretView_->conceal();
    setNeedsLayout();
    sendActions(EditingDidEnd);
    if (auto* d = delegate_.get()) d->textFieldDidEndEditing(*this);
    didEndEditing();
    Keyboard::inputDidEnd();
}

void TextField::touchesBegan(const Touch& touch)
{
    // The press point is kept so a later drag can anchor its selection there.
    pressedAt_ = touch.locationIn(this);
    selectingByDrag_ = false;
    Control::touchesBegan(touch);
}

// A drag selects the characters it crosses from where it pressed, editing from then on.
void TextField::touchesMoved(const Touch& touch)
{
    Control::touchesMoved(touch);
    if (!touch.dragged) return;
    if (!editing_) {
        if (!becomeFirstResponder()) return;
        layoutIfNeeded();   // where the text lies once edited
    }
    // The anchor is set once per touch, from where it pressed; each move then reselects from it.
    if (!selectingByDrag_) {
        selectingByDrag_ = true;
        editor_.pressAt(unitsAt(pressedAt_));
    }
    editor_.dragTo(unitsAt(touch.locationIn(this)));
    setNeedsLayout();
}

void TextField::touchesEnded(const Touch& touch)
{
    touchedAt_ = touch.locationIn(this);
    tapCount_ = touch.tapCount;
    Control::touchesEnded(touch);
    // touchedAt_ and tapCount_ are set before, and selectingByDrag_ cleared only after, Control's
    // handling, so whatever that triggers still sees this touch's details.
    selectingByDrag_ = false;
}

// A tap while editing puts the insertion point at the character boundary nearest to it; a
// second one soon after selects the word there. A drag's selection stays as it made it.
void TextField::didTapInside()
{
    // A tap on a field not editing only starts editing; the insertion point goes to the end.
    if (!editing_) {
        becomeFirstResponder();
        return;
    }
    if (selectingByDrag_ || editor_.text().empty() || !textClip_) return;
    if (tapCount_ > 1)
        editor_.selectWordAt(unitsAt(touchedAt_));
    else
        editor_.selection().collapse(unitsAt(touchedAt_));
    setNeedsLayout();
}

size_t TextField::unitsAt(Point inSelf) const
{
    // Measures the shown text (dots when secret) at the point's x relative to where the text
    // starts, counts the code points before that byte index, then walks the real text adding 2
    // units per code point above U+FFFF. With "a😀b" and the index after the emoji, 2 characters
    // give 3 units.
    if (!textClip_) return 0;
    const Point inPlace = textClip_->convertPointFrom(inSelf, this);
    const std::string shown = displayText();
    const size_t index = TextMeasurer::insertionIndexAt(shown, font_, TextMeasurer::kNoLimit, {inPlace.x - textX_, 0});
    // A secret text shows a dot for each character.
    const size_t characters = codePoints(std::string_view(shown).substr(0, index)).size();
    size_t units = 0, counted = 0;
    for (char32_t c : codePoints(editor_.text())) {
        if (counted++ == characters) break;
        units += c >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool TextField::replaceText(size_t location, size_t length, const std::string& replacement)
{
    // A refusal returns false with text and selection untouched; otherwise the insertion point
    // ends after the replacement.
    if (auto* d = delegate_.get(); d && !d->textFieldShouldChangeCharacters(*this, location, length, replacement))
        return false;
    editor_.replace(location, length, replacement);
    setNeedsLayout();
    sendActions(EditingChanged);
    didChangeText();
    return true;
}

bool TextField::insertText(const std::string& text)
{
    if (!editing_) return false;
    // A lone newline is the return key. didPressReturn runs whatever the delegate says, and true
    // is returned even on refusal, as the key was handled. The strong reference keeps the field
    // alive through the delegate and action callbacks.
    if (text == "\n") {
        auto keep = weak_from_this().lock();
        bool proceed = true;
        if (auto* d = delegate_.get()) proceed = d->textFieldShouldReturn(*this);
        didPressReturn();
        if (!proceed) return true;
        sendActions(EditingDidEndOnExit);
        // A return key that left the focus here has nothing more to do: editing ends, and the
        // keyboard with it, so a one-line field always has a way out by the keys.
        if (isFirstResponder()) resignFirstResponder();
        return true;
    }
    // Filtered to the keyboard type before the editor cuts it to the length limit. A text filtered
    // to nothing changes nothing.
    editor_.type(filterForKeyboard(text, keyboardType_));
    return true;
}

bool TextField::deleteBackward()
{
    // False while not editing, leaving the key unhandled here.
    if (!editing_) return false;
    editor_.deleteBackward();
    return true;
}

bool TextField::deleteForward()
{
    if (!editing_) return false;
    editor_.deleteForward();
    return true;
}

bool TextField::moveInsertionPoint(CaretMove move, bool extendSelection)
{
    if (!editing_) return false;
    editor_.selection().move(editor_.text(), move, extendSelection);
    setNeedsLayout();
    return true;
}

bool TextField::selectAll()
{
    if (!editing_) return false;
    editor_.selectAll();
    setNeedsLayout();
    return true;
}

std::string TextField::selectedText() const
{
    // A secret field never hands out its selection.
    return secure_ ? std::string() : editor_.selectedText();
}

size_t TextField::shownIndex(size_t units) const
{
    const std::string before = utf16Prefix(editor_.text(), units);
    // Gives a byte index into the shown text. In a secret text, each character is one "•", three
    // bytes in UTF-8, so 2 characters give 6.
    return secure_ ? codePoints(before).size() * std::string_view("•").size() : before.size();
}

void TextField::layoutSubviews()
{
    ensureParts();
    Rect b = bounds();
    backgroundView_->setFrame(b);
    backgroundView_->setImage(background_);
    backgroundView_->setHidden(!background_);
    // Widths the side views and clear button take from the text's place.
    double left = 0, right = 0;
    if (left_) {
        left_->setHidden(!shows(leftMode_));
        Rect f = left_->frame();
        // Centred vertically at the left edge with its own size. A hidden view is still placed but
        // takes no room.
        left_->setFrame({0, (b.height - f.height) / 2, f.width, f.height});
        if (!left_->isHidden()) left = f.width;
    }
    // The clear button shows only while editing a non-empty text, and only when its mode allows.
    bool clearShown = shows(clearMode_) && !editor_.text().empty() && editing_;
    if (clearShown && !clear_) {
        clear_ = std::make_shared<Button>();
        clear_->setTitle("×");
        clear_->setTitleColor(Color::rgb(150, 150, 150));
        std::weak_ptr<Responder> weak = weak_from_this();
        // The weak reference makes the action do nothing once the field is gone. Clearing goes
        // through replaceText, so the delegate's change check applies after its clear check.
        clear_->addAction(TouchUpInside, [weak, this](Control&) {
            if (!weak.lock()) return;
            if (auto* d = delegate_.get(); d && !d->textFieldShouldClear(*this)) return;
            replaceText(0, utf16Length(editor_.text()), "");
        });
        addSubview(clear_);
    }
    if (clear_) {
        clear_->setHidden(!clearShown);
        if (clearShown) {
            // A 30×30 square just left of the right view when that shows. For example, width 200
            // with a 40-wide right view puts it at x 130.
            clear_->setFrame({b.width - 30 - (right_ && shows(rightMode_) ? right_->width() : 0), (b.height - 30) / 2, 30, 30});
            right += 30;
        }
    }
    if (right_) {
        right_->setHidden(!shows(rightMode_));
        Rect f = right_->frame();
        right_->setFrame({b.width - f.width, (b.height - f.height) / 2, f.width, f.height});
        if (!right_->isHidden()) right += f.width;
    }
    // The text gets what lies between the sides, never a negative width.
    layOutText({left, 0, std::max(0.0, b.width - left - right), b.height});
}

// The text (or the placeholder) in its place. While editing, a text wider than the place is
// scrolled so the caret shows, uncut; otherwise the label cuts it.
void TextField::layOutText(Rect place)
{
    textClip_->setFrame(place);
    const bool empty = editor_.text().empty();
    const std::string shown = empty ? placeholder_ : displayText();
    textLabel_->setText(shown);
    textLabel_->setFont(font_);
    textLabel_->setTextColor(empty ? Color::rgb(199, 199, 205) : textColor_);
    textLabel_->setTextAlignment(alignment_);
    const double room = place.width;
    const double wide = empty ? 0 : TextMeasurer::lineWidth(shown, font_);
    // Not editing, or fitting with the caret: the label spans the place and the alignment sets
    // where the text starts. For example, room 100 and text 60 centred give textX_ 20. A text too
    // wide while not editing starts at 0 and the label cuts it.
    if (!editing_ || wide + InsertionCaret::kWidth <= room) {
        scrollX_ = 0;
        textLabel_->setFrame({0, 0, room, place.height});
        const double spare = std::max(0.0, room - wide);
        textX_ = alignment_ == TextAlignment::Center ? spare / 2 : alignment_ == TextAlignment::Right ? spare : 0;
    }
    if (!editing_) {
        caretView_->conceal();
        highlight_->cover({});
        return;
    }
    auto xAt = [&](size_t units) {
        // An empty text shows the placeholder, so every position is at 0.
        return empty ? 0 : TextMeasurer::insertionPoint(shown, font_, TextMeasurer::kNoLimit, shownIndex(units)).x;
    };
    const double caretX = xAt(editor_.selection().caret());
    // scrollX_ is kept between layouts and moves only as far as keeps the caret in view, then is
    // bounded so no blank room follows the end. With room 100, a caret 2 wide, text 300 and caret
    // at 250 from scroll 0: clamp to [152, 250] gives 152, within [0, 202], so textX_ is -152.
    if (wide + InsertionCaret::kWidth > room) {
        const double caretRoom = std::max(0.0, room - InsertionCaret::kWidth);
        scrollX_ = std::clamp(scrollX_, caretX - caretRoom, caretX);
        scrollX_ = std::clamp(scrollX_, 0.0, wide + InsertionCaret::kWidth - room);
        textX_ = -scrollX_;
        textLabel_->setFrame({textX_, 0, wide + InsertionCaret::kWidth, place.height});
    }
    const double line = TextMeasurer::lineHeight(font_);
    const TextSelection::Range selected = editor_.selection().range();
    if (selected.length > 0) {
        const double from = xAt(selected.location), to = xAt(selected.location + selected.length);
        // The tint is one line high, centred vertically.
        highlight_->cover({{textX_ + from, (place.height - line) / 2, to - from, line}});
    } else {
        highlight_->cover({});
    }
    const double half = InsertionCaret::kWidth / 2;
    // Keeps the caret's half width inside the place. The max keeps the bounds ordered when the
    // place is narrower than the caret.
    const double x = std::clamp(textX_ + caretX, half, std::max(half, room - half));
    caretView_->place({x, (place.height - line) / 2, 0, line}, textColor_);
}

std::string TextField::displayText() const
{
    if (!secure_) return editor_.text();
    std::string dots;
    // One dot per code point of the real text.
    for (size_t i = 0, n = codePoints(editor_.text()).size(); i < n; ++i) dots += "•";
    return dots;
}

std::string TextField::stateText() const
{
    std::string s = Control::stateText();
    // State words are joined by single spaces.
    auto add = [&](const std::string& w) { s += (s.empty() ? "" : " ") + w; };
    if (editing_) add("editing");
    if (editor_.text().empty() && !placeholder_.empty()) add("placeholder=" + placeholder_);
    return s;
}

// The border of its style; the text, the placeholder or the dots of a secret text are its own
// label's, and its left and right views are subviews.
void TextField::draw(Painter& painter, Rect)
{
    const Rect box{0, 0, width(), height()};
    StrokeStyle line{kBorderColor, 1};
    Path edge;
    // Line strokes black and Bezel the grey border colour. RoundedRect fills white, then strokes
    // the same grey inset rectangle. The half-point inset keeps the 1-wide stroke inside the box.
    switch (borderStyle()) {
    case BorderStyle::None: return;
    case BorderStyle::Line: line.color = Color::black(); [[fallthrough]];
    case BorderStyle::Bezel:
        edge.addRect({0.5, 0.5, box.width - 1, box.height - 1});
        painter.strokePath(edge, line);
        return;
    case BorderStyle::RoundedRect: {
        painter.fillRect(box, Color::white());
        edge.addRect({0.5, 0.5, box.width - 1, box.height - 1});
        painter.strokePath(edge, line);
        return;
    }
    }
}

}  // namespace platform
