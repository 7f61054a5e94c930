#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/InsertionCaret.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextEditor.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class ImageView;
class SelectionHighlight;
class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // False keeps the field from editing (and the keyboard from rising).
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // A change of the text at a UTF-16 range.
    virtual bool textFieldShouldChangeCharacters(TextField&, size_t /*location*/, size_t /*length*/,
                                                 const std::string& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class BorderStyle { None, Line, Bezel, RoundedRect };

// A one-line text input. A tap makes it the first responder (raising the keyboard) unless its
// delegate refuses, with the insertion point at the end; a tap on it while editing moves the
// insertion point there. Typed text goes in at the insertion point, within the maximum length
// and the keys of its keyboard type, replacing the selection the keys made; the return key asks
// the delegate and, unless it refuses, sends editing-did-end-on-exit and ends editing. While editing, a caret blinks at the insertion
// point, a tint lies behind the selection, and a text wider than the field shows the part around
// the insertion point; otherwise a text too wide is cut with "…". A secret text is never handed
// out for the clipboard.
class TextField : public Control {
public:
    TextField();
    explicit TextField(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& text() const { return editor_.text(); }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle style) { border_ = style; }
    const ImageRef& background() const { return background_; }
    void setBackground(ImageRef image);

    void setLeftView(std::shared_ptr<View> view, ViewMode mode = ViewMode::Always);
    void setRightView(std::shared_ptr<View> view, ViewMode mode = ViewMode::Always);
    View* leftView() const { return left_.get(); }
    View* rightView() const { return right_.get(); }
    void setLeftViewMode(ViewMode mode);
    void setRightViewMode(ViewMode mode);
    void setClearButtonMode(ViewMode mode);
    ViewMode clearButtonMode() const { return clearMode_; }
    // The clear button while it shows.
    Button* clearButton() const;

    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
    // UTF-16 units the text may hold while typing (0: no limit).
    size_t maxLength() const { return editor_.maxLength(); }
    void setMaxLength(size_t units) { editor_.setMaxLength(units); }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    // Whether the tab key stops here (off for a field that opens a chooser instead of typing).
    bool isTabStop() const { return tabStop_; }
    void setTabStop(bool stop) { tabStop_ = stop; }
    TextFieldDelegate* delegate() const { return delegate_.get(); }

    bool isEditing() const { return editing_; }
    // The insertion point, in UTF-16 units from the start.
    size_t insertionPoint() const { return editor_.selection().caret(); }
    // The selection, in UTF-16 units (length 0: none).
    TextSelection::Range selectedRange() const { return editor_.selection().range(); }
    // The caret while editing (after the layout pass), else null.
    const InsertionCaret* caret() const { return caretView_ && !caretView_->isHidden() ? caretView_.get() : nullptr; }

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
    bool selectsByDragging() const override { return isEnabled() && isUserInteractionEnabled(); }

    void layoutSubviews() override;
    std::string displayText() const override;
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

protected:
    void didTapInside() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    // Signal-reporting fields speak here (before editing starts, after it ended, on return).
    virtual void willBeginEditing() {}
    virtual void didEndEditing() {}
    virtual void didChangeText() {}
    virtual void didPressReturn() {}

private:
    std::string placeholder_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    BorderStyle border_ = BorderStyle::None;
    ImageRef background_;
    std::shared_ptr<View> left_, right_;
    ViewMode leftMode_ = ViewMode::Never, rightMode_ = ViewMode::Never, clearMode_ = ViewMode::Never;
    std::shared_ptr<Button> clear_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<View> textClip_;   // the text's place, clipping a text scrolled to the caret
    std::shared_ptr<InsertionCaret> caretView_;
    std::shared_ptr<SelectionHighlight> highlight_;
    TextEditor editor_{[this](size_t location, size_t length, const std::string& replacement) {
        return replaceText(location, length, replacement);
    }};
    double scrollX_ = 0;   // how far an edited text wider than its place is scrolled
    double textX_ = 0;     // where the text starts in its place
    Point touchedAt_;
    Point pressedAt_;
    int tapCount_ = 1;
    bool selectingByDrag_ = false;   // the touch under way selects what it crosses
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    bool tabStop_ = true;
    WeakRef<TextFieldDelegate> delegate_;
    bool editing_ = false;

    // The UTF-16 offset of the insertion point nearest a point of the field.
    size_t unitsAt(Point inSelf) const;

    bool shows(ViewMode mode) const;
    bool replaceText(size_t location, size_t length, const std::string& replacement);
    void ensureParts();
    void layOutText(Rect place);
    // Where a UTF-16 position of the text lies in the text shown (a secret shows a dot each).
    size_t shownIndex(size_t units) const;
};

// The keys a keyboard type can type; others never reach an input.
std::string filterForKeyboard(const std::string& text, KeyboardType type);

}  // namespace platform
