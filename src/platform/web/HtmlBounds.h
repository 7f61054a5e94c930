#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct GumboInternalOutput;

namespace platform {

// What a page may make the HTML engine build. The engine recurses once a nesting level, lays
// nested tables out again for each level, keeps a cell for every column of every row, and makes
// an element of every word and space: a small hostile page would end the program or take
// gigabytes and minutes. So a page is parsed first, on its own, and the engine gets it back
// re-written within these limits, which ordinary pages stay far below:
// - the first kMostBytes of it, up to kMostElements start tags;
// - elements nested deeper than kMostDepth are lifted to that level (as browsers' tree builders
//   do): the element stays, empty, and what it held follows it;
// - tables nested deeper than kMostTableDepth become plain blocks;
// - colspan at most kMostColspan, rowspan at most the rows left, and a table's grid at most
//   kMostTableCells (rows × columns): past that its spans are dropped, then its last rows;
// - the first kMostTextBytes of text; what follows is cut;
// - stylesheets (linked or in the page) up to where their blocks nest deeper than
//   kMostStyleNesting (the engine copies the rest of a sheet for each block it opens), up to a
//   rule whose selector is longer than kMostSelectorBytes (the engine recurses once a
//   combinator, copying the rest of the selector each time), and up to a closing brace that
//   closes nothing (after it the engine takes all up to the next block as the selector of
//   each rule it reads again), up to a rule with a selector of more than kMostBacktrackingSteps
//   descendant or general-sibling steps (the engine tries every choice of ancestors or earlier
//   siblings for them: ten steps over 60 nested blocks took it hours), and up to the rule past
//   the page's room for style work: the engine tests every rule (each selector of a list)
//   against every element, and parses the rule's declarations again for every element it
//   matches (the page's cost grows with elements × rules × declarations), so the page's style
//   blocks together, and its linked sheets together, take at most kMostStyleWork over its
//   elements, a selector taking kSelectorWork, one more for each byte of its rule's
//   declarations (as though it matched every element), and one for each choice of ancestors
//   and earlier siblings its backtracking steps may try on the page (its nesting depth and
//   most children bound them).
// The engine reads a sheet its own way: it takes comments out without regard to strings, and
// one left open makes it loop for good when an earlier one's removal leaves it at the sheet's
// second byte. So a sheet reaches it as CSS reads it (readSheet), in a form the engine reads the
// same way, and the limits above apply to that.
// Scripts and comments are left out. A page whose parse needs more than kMostParserBytes is
// unreadable. A page within every limit as it came (its scripts and comments within the text's
// room) is kept as it came.
class HtmlBounds {
public:
    static constexpr size_t kMostBytes = 1 << 20;
    static constexpr size_t kMostElements = 10000;
    static constexpr int kMostDepth = 64;
    static constexpr int kMostTableDepth = 3;
    static constexpr int kMostColspan = 1000;
    static constexpr size_t kMostTableCells = 100000;
    static constexpr size_t kMostTextBytes = 128 << 10;
    static constexpr size_t kMostParserBytes = 32 << 20;
    static constexpr int kMostStyleNesting = 16;
    static constexpr size_t kMostSelectorBytes = 4096;
    static constexpr int kMostBacktrackingSteps = 4;
    // Style work: a unit is about what the engine takes to apply one byte of declarations to
    // one element; a selector tested and applied takes kSelectorWork of them besides. A page's
    // sheets take at most 2 × kMostStyleWork (its blocks, its linked sheets): at the dearest
    // rules (shorthands for every element) about 0.12 µs a unit of one core where this was
    // measured, so about a second for the worst page the limits allow, and a few milliseconds
    // for the same page without its sheets (bench/webview_bench's worst-page rows).
    static constexpr size_t kSelectorWork = 8;
    static constexpr size_t kMostStyleWork = size_t(1) << 22;

    // The room for style work (per element) a page's sheets have, and the page's shape, which
    // prices selectors the engine backtracks over: for k descendant steps it may try every
    // choice of up to k of an element's ancestors, for k general-sibling steps up to k of its
    // earlier siblings (each word of text one), a unit a try.
    struct StyleRoom {
        size_t work = 0;
        size_t depth = 0;      // the most ancestors an element has
        size_t siblings = 0;   // the most children one element has
    };

    // A page (UTF-8) checked against the limits, and the parse the check made of it: the engine
    // parses with the same parser, so for a page kept as it came it may take that parse instead of
    // making its own. The text checked must outlive it.
    class Checked {
    public:
        explicit Checked(std::string_view html);
        ~Checked();
        Checked(const Checked&) = delete;
        Checked& operator=(const Checked&) = delete;

        // False when the page could not be read.
        bool readable() const;
        // True when the page is within every limit as it came.
        bool asItCame() const;
        // The page within the limits: the text checked when kept as it came.
        std::string_view html() const;
        // The parse of the page when kept as it came (null otherwise), as long as this lives.
        const GumboInternalOutput* parse() const;
        // The style work (per element) the page's style blocks, and its linked sheets, may each
        // take: kMostStyleWork over the elements of its parse (the parser may make more than the
        // page's tags), or of its tags when they are more.
        StyleRoom styleRoom() const;

    private:
        struct Parse;
        std::unique_ptr<Parse> parse_;
        std::string_view html_;
        std::optional<std::string> written_;
        StyleRoom styleRoom_;
    };

    // The page (UTF-8) within the limits, as HTML; nothing when it could not be read.
    static std::optional<std::string> bound(std::string_view html);
    // A stylesheet as CSS reads it, written so that the engine reads it the same way: comments
    // taken out (one left open runs to the end), NULs as U+FFFD, and the sheet ended before a
    // string left open (it holds the rest of the sheet) and before any "/*" that is no comment
    // (in a string, after a backslash, or met where a comment was taken out), which the engine
    // would take for one.
    static std::string readSheet(std::string_view css);
    // The part of a stylesheet (as read) within the limits. Its rules take from `styleRoom`, the
    // room for style work (per element) the page's sheets have left, which is left as the sheet
    // leaves it.
    static std::string stylesheet(std::string_view css, StyleRoom& styleRoom);
    static std::string stylesheet(std::string_view css);
    // The style work (per element) a page within the limits may have its stylesheets take
    // together, by its tags alone: kMostStyleWork over its elements (its start tags, and the
    // three the parser adds), on the deepest and widest shape the limits allow (Checked finds
    // the page's own).
    static StyleRoom styleRoom(std::string_view html);
    // The style work (per element) the rules of a stylesheet (as read) take on a page of `shape`: each
    // selector kSelectorWork, the bytes of its rule's declarations, and its tries.
    static size_t styleWork(std::string_view css, const StyleRoom& shape);
};

}  // namespace platform
