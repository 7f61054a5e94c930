#pragma once

#include "platform/ui/InsertionCaret.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditor.h"

#include <memory>
#include <string>

namespace platform {

class SelectionHighlight;
class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // A change of the text at a UTF-16 range ("\n" is the return key).
    virtual bool textViewShouldChangeText(TextView&, size_t /*location*/, size_t /*length*/,
                                          const std::string& /*replacement*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

// A text input of several lines, scrolling when the text outgrows it. A tap makes it the first
// responder when it is editable (the insertion point at the end), and moves the insertion point
// while editing; the return key types a line break unless the delegate refuses, and typing
// replaces the selection the keys made. While editing a caret blinks at the insertion point, a
// tint lies behind the selection, and the view scrolls so the caret's line shows above the
// keyboard's place (its content may scroll out from under that place). A text that shrinks
// leaves no scroll beyond its end.
class TextView : public ScrollView {
public:
    TextView();
    explicit TextView(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& text() const { return editor_.text(); }
    // Programmatic changes are reported to the delegate too (did-change), as typing is.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
    EdgeInsets textInsets() const { return textInsets_; }
    void setTextInsets(EdgeInsets insets);
    size_t maxLength() const { return editor_.maxLength(); }
    void setMaxLength(size_t units) { editor_.setMaxLength(units); }
    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
    // Whether it makes room for the keyboard's place where that covers it (on unless its owner
    // moves it above the keyboard itself).
    void setAvoidsKeyboard(bool avoids) { avoidsKeyboard_ = avoids; setNeedsLayout(); }

    bool isEditing() const { return editing_; }
    // The insertion point, in UTF-16 units from the start.
    size_t insertionPoint() const { return editor_.selection().caret(); }
    // The selection, in UTF-16 units (length 0: none).
    TextSelection::Range selectedRange() const { return editor_.selection().range(); }
    // The caret while editing (after the layout pass), else null.
    const InsertionCaret* caret() const { return caretView_ && !caretView_->isHidden() ? caretView_.get() : nullptr; }
    // The height the text needs at the current width (insets included).
    double contentHeightForText() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool takesKeyboard() const override { return true; }
    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    bool deleteForward() override;
    bool moveInsertionPoint(CaretMove move, bool extendSelection) override;
    bool selectAll() override;
    std::string selectedText() const override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    // An editable text view takes its own taps, so a tap recogniser around it cannot swallow them.
    bool tracksTouchesItself() const override { return editable_; }
    // A drag in an editable text view selects (the wheel scrolls it).
    bool selectsByDragging() const override { return editable_ && isUserInteractionEnabled(); }

    void layoutSubviews() override;
    std::string displayText() const override { return editor_.text(); }
    std::string stateText() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    virtual void willBeginEditing() {}
    virtual void didEndEditing() {}
    // The return key; true when it was taken (no line break is typed).
    virtual bool returnKeyTaken() { return false; }
    virtual void textDidChange();

private:
    std::string placeholder_;
    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    EdgeInsets textInsets_{8, 5, 8, 5};
    WeakRef<TextViewDelegate> delegate_;
    bool editing_ = false;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<InsertionCaret> caretView_;
    std::shared_ptr<SelectionHighlight> highlight_;
    TextEditor editor_{[this](size_t location, size_t length, const std::string& replacement) {
        return replaceText(location, length, replacement);
    }};
    double lineGoalX_ = 0;           // where a run of moves a line up or down aims
    size_t lineGoalAt_ = static_cast<size_t>(-1);   // the insertion point the last such move left
    bool revealCaret_ = false;
    Point pressedAt_;
    bool selectingByDrag_ = false;   // the touch under way selects what it crosses
    bool avoidsKeyboard_ = true;     // the caret moved: scroll to it on the next layout
    double keyboardInset_ = 0;     // the part of the bottom inset that the keyboard's place adds

    void placeCaret(double width);
    void keepOffsetInRange();
    void coverSelection(double width);
    // The insertion point's line (x, top and height, in the text's own coordinates).
    Rect lineAt(size_t units, double width) const;
    double textWidth() const;
    size_t lineMoved(bool up);
    // The UTF-16 offset of the insertion point nearest a point of the view.
    size_t unitsAt(Point at) const;
    void followKeyboard();
    bool replaceText(size_t location, size_t length, const std::string& replacement);
};

}  // namespace platform
