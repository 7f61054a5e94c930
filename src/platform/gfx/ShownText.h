#pragma once

// Internal to the layer: the text the font engine hands to pango for a text it is given.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fontengine {

// A text as it is laid out: a character that joins the one before it into one cluster (a
// combining mark, a joiner and what it joins, a skin tone, a conjoining jamo) is kept only while
// its cluster holds at most kMostJoined of them, and the rest of a longer run is dropped, as the
// stream-safe text format bounds a run of marks. A cluster is shaped and measured whole, at a
// cost that grows faster than its length, so without the bound one letter with a few hundred
// thousand marks on it would stop the program; with it a text costs what can be seen of it.
// Offsets map both ways between the text given and the one laid out. Holds a view of the given
// text, which must outlive it.
class ShownText {
public:
    static constexpr size_t kMostJoined = 30;

    // text is valid UTF-8 (a byte that is not is kept, as a character of its own).
    explicit ShownText(std::string_view text);

    // The text to lay out: the given one itself when nothing was dropped.
    std::string_view text() const { return cuts_.empty() ? given_ : std::string_view(kept_); }
    bool dropsAny() const { return !cuts_.empty(); }

    // Where an offset of the shown text lies in the given one (past what was dropped before it).
    size_t givenOffset(size_t shown) const;
    // Where an offset of the given text lies in the shown one (within a dropped stretch: where
    // that stretch was).
    size_t shownOffset(size_t given) const;

private:
    // Where the shown text resumes after a dropped stretch: its offset there, and in the given.
    struct Cut {
        size_t at = 0;
        size_t after = 0;
    };
    std::string_view given_;
    std::string kept_;
    std::vector<Cut> cuts_;
};

}  // namespace platform::fontengine
