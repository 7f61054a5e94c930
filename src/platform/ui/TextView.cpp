/*
 * Implements a multi-line text input on a ScrollView. A TextEditor holds the text and selection,
 * and hands its edits to replaceText through the callback it is built with, so the delegate can
 * veto them. Touches and key commands change the selection and set revealCaret_. layoutSubviews
 * then syncs the label, sizes the content to the text, adjusts the bottom inset for the keyboard,
 * clamps the offset, and places the caret and selection tint. It scrolls to the caret once when
 * revealCaret_ was set. Positions pass between UTF-16 units, used by the selection, and byte
 * offsets, used by TextMeasurer.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/SelectionHighlight.h"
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
    editor_.setText(std::move(text));
    // The next layout scrolls to the caret only when the text is set while editing.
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

// At least 1, so the measurer never gets a zero or negative wrap width, even before the view has a
// size.
double TextView::textWidth() const { return std::max(1.0, bounds().width - textInsets_.left - textInsets_.right); }

double TextView::contentHeightForText() const
{
    const double width = textWidth();
    // An empty text still gets one line's height, so the placeholder and caret have room.
    double textHeight = editor_.text().empty() ? TextMeasurer::lineHeight(font_)
                                      : TextMeasurer::textSize(editor_.text(), font_, {width, TextMeasurer::kNoLimit}).height;
    return textHeight + textInsets_.top + textInsets_.bottom;
}

bool TextView::canBecomeFirstResponder() const { return editable_ && isUserInteractionEnabled(); }

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // willBeginEditing runs only after every check passes, and before the base class makes the
    // view first responder.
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
    // Editing always starts with the insertion point at the end and nothing selected.
    editor_.selection().collapse(utf16Length(editor_.text()));
    revealCaret_ = true;
    setNeedsLayout();
    if (auto* d = delegate_.get()) d->textViewDidBeginEditing(*this);
    Keyboard::inputDidBegin();
}

void TextView::didResignFirstResponder()
{
    editing_ = false;
    // Drops any selection; the insertion point stays where it was.
    editor_.selection().collapse(editor_.selection().caret());
    if (caretView_) caretView_->conceal();
    setNeedsLayout();
    if (auto* d = delegate_.get()) d->textViewDidEndEditing(*this);
    didEndEditing();
    Keyboard::inputDidEnd();
}

void TextView::touchesBegan(const Touch& touch)
{
    pressedAt_ = touch.locationIn(this);
    selectingByDrag_ = false;
    ScrollView::touchesBegan(touch);
}

// A drag selects the characters it crosses from where it pressed, editing from then on.
void TextView::touchesMoved(const Touch& touch)
{
    // Drags in a read-only view, and moves not yet counted as drags, scroll as usual.
    if (!editable_ || !touch.dragged) return ScrollView::touchesMoved(touch);
    if (!editing_) {
        // The first drag move starts editing and runs the layout that asked for, so the caret and
        // tint exist before selecting begins.
        if (!becomeFirstResponder()) return;
        layoutIfNeeded();
    }
    if (!selectingByDrag_) {
        selectingByDrag_ = true;
        // The anchor goes where the touch first pressed, not where the drag was first noticed.
        editor_.pressAt(unitsAt(pressedAt_));
    }
    editor_.dragTo(unitsAt(touch.locationIn(this)));
    revealCaret_ = true;
    setNeedsLayout();
}

void TextView::touchesEnded(const Touch& touch)
{
    const Point at = touch.locationIn(this);
    if (std::exchange(selectingByDrag_, false)) return;   // the drag's selection stays
    if (editable_ && pointInside(at)) {
        if (!editing_) {
            // A first tap only starts editing, which puts the insertion point at the end, not
            // where tapped.
            becomeFirstResponder();
            return;
        }
        // The insertion point goes to the character boundary nearest to the tap; a second tap
        // soon after selects the word there.
        if (touch.tapCount > 1)
            editor_.selectWordAt(unitsAt(at));
        else
            editor_.selection().collapse(unitsAt(at));
        revealCaret_ = true;
        setNeedsLayout();
        return;
    }
    ScrollView::touchesEnded(touch);
}

size_t TextView::unitsAt(Point at) const
{
    // The point is shifted by the insets into text coordinates; the measurer answers with a byte
    // index, turned into the UTF-16 length of the text before it.
    const size_t index = TextMeasurer::insertionIndexAt(editor_.text(), font_, textWidth(),
                                                        {at.x - textInsets_.left, at.y - textInsets_.top});
    return utf16Length(std::string_view(editor_.text()).substr(0, index));
}

void TextView::textDidChange()
{
    if (auto* d = delegate_.get()) d->textViewDidChange(*this);
}

bool TextView::replaceText(size_t location, size_t length, const std::string& replacement)
{
    // A refusal leaves text and selection untouched and reports false to the editor.
    if (auto* d = delegate_.get(); d && !d->textViewShouldChangeText(*this, location, length, replacement))
        return false;
    editor_.replace(location, length, replacement);
    revealCaret_ = true;
    setNeedsLayout();
    textDidChange();
    return true;
}

bool TextView::insertText(const std::string& text)
{
    if (!editing_) return false;
    // Holds a strong reference, when the view is shared-owned, for the rest of the call, so
    // callbacks during typing cannot destroy it mid-call.
    auto keep = weak_from_this().lock();
    if (text == "\n" && returnKeyTaken()) return true;
    // A line break is no digit, yet a text of several lines takes it whatever the keyboard.
    editor_.type(text == "\n" ? text : filterForKeyboard(text, keyboardType_));
    return true;
}

bool TextView::deleteBackward()
{
    if (!editing_) return false;
    editor_.deleteBackward();
    return true;
}

bool TextView::deleteForward()
{
    if (!editing_) return false;
    editor_.deleteForward();
    return true;
}

bool TextView::moveInsertionPoint(CaretMove move, bool extendSelection)
{
    if (!editing_) return false;
    // Line moves need the laid-out lines, so the view computes them; other moves go to
    // TextSelection.
    if (move == CaretMove::LineUp || move == CaretMove::LineDown)
        editor_.selection().moveTo(lineMoved(move == CaretMove::LineUp), extendSelection);
    else
        editor_.selection().move(editor_.text(), move, extendSelection);
    revealCaret_ = true;
    setNeedsLayout();
    return true;
}

bool TextView::selectAll()
{
    if (!editing_) return false;
    editor_.selectAll();
    setNeedsLayout();
    return true;
}

std::string TextView::selectedText() const
{
    return editor_.selectedText();
}

Rect TextView::lineAt(size_t units, double width) const
{
    // The clamp keeps an offset past the end of a shortened text from reaching the measurer.
    return TextMeasurer::insertionPoint(editor_.text(), font_, width, utf16ToByteOffset(editor_.text(), std::min(units, utf16Length(editor_.text()))));
}

// The position a line above or below the insertion point, as near as the lines allow to where
// the first of a run of such moves started; the first line's start and the last line's end
// where there is no line beyond.
size_t TextView::lineMoved(bool up)
{
    const double width = textWidth();
    const Rect line = lineAt(editor_.selection().caret(), width);
    // The goal x carries over only while the caret is where the last line move left it; any other
    // move or edit starts a new run from the current x.
    if (lineGoalAt_ != editor_.selection().caret()) lineGoalX_ = line.x;
    // Half a line beyond lands inside the neighbouring line: from a line at y 0, 15 high, up aims
    // at y -7.5 and goes to offset 0.
    const double y = up ? line.y - line.height / 2 : line.maxY() + line.height / 2;
    const double textHeight = contentHeightForText() - textInsets_.top - textInsets_.bottom;
    size_t to = 0;
    if (y >= textHeight)
        to = utf16Length(editor_.text());
    else if (y >= 0)
        to = utf16Length(std::string_view(editor_.text()).substr(0, TextMeasurer::insertionIndexAt(editor_.text(), font_, width, {lineGoalX_, y})));
    lineGoalAt_ = to;
    return to;
}

void TextView::layoutSubviews()
{
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setNumberOfLines(0);
        // At index 0 the label lies below the caret.
        insertSubviewAt(textLabel_, 0);
    }
    Rect b = bounds();
    double width = std::max(0.0, b.width - textInsets_.left - textInsets_.right);
    double height = contentHeightForText();
    // The content is exactly as wide as the view, so it never scrolls sideways.
    setContentSize({b.width, height});
    if (!highlight_) {
        highlight_ = std::make_shared<SelectionHighlight>();
        // Inserted at index 0 after the label, the tint lies behind the text.
        insertSubviewAt(highlight_, 0);
    }
    bool empty = editor_.text().empty();
    // A copy only when it changed: the text may be long, and layout passes are many.
    const std::string& shown = empty ? placeholder_ : editor_.text();
    if (textLabel_->text() != shown)
        textLabel_->setText(shown);
    textLabel_->setFont(font_);
    textLabel_->setTextColor(empty ? Color::rgb(199, 199, 205) : textColor_);
    textLabel_->setTextAlignment(alignment_);
    textLabel_->setFrame({textInsets_.left, textInsets_.top, width, height - textInsets_.top - textInsets_.bottom});
    // Order matters: the keyboard inset changes maximumOffset, which both keepOffsetInRange and
    // placeCaret clamp to.
    followKeyboard();
    keepOffsetInRange();
    placeCaret(width);
}

// A text that shrank (sent, cleared) must not stay scrolled past its end, where nothing shows.
void TextView::keepOffsetInRange()
{
    // A scroll the user drives, or that is still decelerating, is left alone.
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
        // The overlap of the view's bottom on screen with the keyboard's top, from 0 to the view's
        // height: a view at screen y 100, 400 high, over a keyboard at y 350 is covered by 150.
        covered = std::clamp(shown.maxY() - Keyboard::frame().y, 0.0, shown.height);
    }
    if (covered == keyboardInset_) return;
    EdgeInsets inset = contentInset();
    // Only the change is added, so the bottom inset that the keyboard's place does not add stays.
    inset.bottom += covered - keyboardInset_;
    keyboardInset_ = covered;
    setContentInset(inset);
    // Once editing ends the inset shrinks, so the offset is pulled into the new range at once.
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
        highlight_->cover({});
        return;
    }
    coverSelection(width);
    Rect line = lineAt(editor_.selection().caret(), width);
    // Half a caret width from each edge keeps the whole caret inside the bounds; the max handles a
    // view narrower than one caret.
    line.x = std::clamp(line.x + textInsets_.left, InsertionCaret::kWidth / 2, std::max(InsertionCaret::kWidth / 2, bounds().width - InsertionCaret::kWidth / 2));
    line.y += textInsets_.top;
    caretView_->place(line, textColor_);
    // The request is used up here, so the view scrolls to the caret once per request, not on every
    // layout.
    if (!std::exchange(revealCaret_, false)) return;
    const double visible = bounds().height - keyboardInset_;
    double offset = contentOffset().y;
    if (line.height + textInsets_.top + textInsets_.bottom > visible && line.height <= visible) {
        // Too low for a line and its margins: the caret's line stands in the middle, so a move
        // to another line scrolls by whole lines and each shows whole.
        offset = line.y - (visible - line.height) / 2;
    } else {
        // Otherwise the least scroll that shows the line with its insets; the top check runs last,
        // so the top wins when both are hidden.
        if (line.maxY() + textInsets_.bottom > offset + visible) offset = line.maxY() + textInsets_.bottom - visible;
        if (line.y - textInsets_.top < offset) offset = line.y - textInsets_.top;
    }
    offset = std::clamp(offset, minimumOffset().y, maximumOffset().y);
    if (offset != contentOffset().y) setContentOffset({contentOffset().x, offset});
}

void TextView::coverSelection(double width)
{
    const TextSelection::Range r = editor_.selection().range();
    if (r.length == 0) {
        highlight_->cover({});
        return;
    }
    // Tints the lines from the start's insertion point to the end's, then shifts them from text
    // into view coordinates.
    std::vector<Rect> lines = SelectionHighlight::linesBetween(lineAt(r.location, width), lineAt(r.location + r.length, width), width);
    for (Rect& line : lines) line = {line.x + textInsets_.left, line.y + textInsets_.top, line.width, line.height};
    highlight_->cover(lines);
}

std::string TextView::stateText() const
{
    std::string s;
    if (editing_) s = "editing";
    // Parts are space-separated, such as "editing placeholder=Note".
    if (editor_.text().empty() && !placeholder_.empty()) s += (s.empty() ? "" : " ") + std::string("placeholder=") + placeholder_;
    if (!editable_) s += (s.empty() ? "" : " ") + std::string("read-only");
    return s;
}

}  // namespace platform
