#pragma once

#include "platform/ui/TextSelection.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// The text of an input and what its keys do to it: typing over the selection within the length
// limit, deleting the selection or a whole character, selecting all. The view owning it decides
// whether a change may happen (its delegate's say) and what follows one (layout, signals):
// every change goes through the view's hook, which makes it with `replace`.
class TextEditor {
public:
    // Asked for each change of the text at a UTF-16 range; true when it was made.
    using ChangeHook = std::function<bool(size_t location, size_t length, const std::string& replacement)>;

    explicit TextEditor(ChangeHook change) : change_(std::move(change)) {}
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    const std::string& text() const { return text_; }
    // A new text with the insertion point at its end.
    void setText(std::string text);
    const TextSelection& selection() const { return selection_; }
    TextSelection& selection() { return selection_; }
    // UTF-16 units the text may hold while typing (0: no limit).
    size_t maxLength() const { return maxLength_; }
    void setMaxLength(size_t units) { maxLength_ = units; }

    // The text typed in the selection's place, cut to what the limit leaves room for; the limit
    // counts what stays of the text.
    void type(const std::string& typed);
    void deleteBackward() { erase(selection_.deletion(text_, true)); }
    void deleteForward() { erase(selection_.deletion(text_, false)); }
    void selectAll() { selection_.selectAll(text_); }
    std::string selectedText() const { return selection_.selectedIn(text_); }
    // The change itself, for the view's hook: the range replaced and the insertion point after it.
    void replace(size_t location, size_t length, const std::string& replacement);

    // The pointer: a press at a UTF-16 offset (the view's point turned into one), then a drag
    // selecting the whole characters it crosses from there; a double click selecting the word.
    void pressAt(size_t at);
    void dragTo(size_t at);
    void selectWordAt(size_t at);

private:
    std::string text_;
    TextSelection selection_;
    size_t maxLength_ = 0;
    size_t pressedAt_ = 0;   // where a drag's selection is anchored
    ChangeHook change_;

    // The offset of the character boundary nearest `at` (never inside a letter and its marks).
    size_t characterBoundary(size_t at) const;

    void erase(TextSelection::Range gone);
};

}  // namespace platform
