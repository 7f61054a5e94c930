#pragma once

#include "platform/ui/View.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The insertion point and the selection of a text input, in UTF-16 units: the selection runs
// from the anchor, where it was started, to the insertion point, which the keys move.
class TextSelection {
public:
    struct Range {
        size_t location = 0;
        size_t length = 0;
    };

    size_t caret() const { return caret_; }
    bool isEmpty() const { return caret_ == anchor_; }
    Range range() const;
    // The selected part of the text (empty when nothing is selected).
    std::string selectedIn(std::string_view text) const;
    // The insertion point at `at`, nothing selected.
    void collapse(size_t at) { caret_ = anchor_ = at; }
    void selectAll(std::string_view text);
    // The insertion point moved by a key; extending keeps the anchor. A move that does not
    // extend ends a selection: back and forward at its near edge, as desktop inputs do.
    void move(std::string_view text, CaretMove move, bool extend);
    // The insertion point put at `at` (a line up or down, worked out by the view).
    void moveTo(size_t at, bool extend);
    // What a delete key removes: the selection, or the whole character before (backward) or
    // after the insertion point; empty when there is nothing.
    Range deletion(std::string_view text, bool backward) const;

private:
    size_t caret_ = 0;
    size_t anchor_ = 0;
};

}  // namespace platform
