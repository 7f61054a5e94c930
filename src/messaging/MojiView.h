#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A chat text with inline emoji: every character at 14 points in a box of its own width and
// every bracketed piece an 18-point picture, on 18-point lines wrapped when the pen has reached
// the maximum width. The view keeps the items' positions, not a view per item, and draws only
// the items within the painter's clip, so a text of any length costs what the part shown costs.
// A text is laid out once per width and kept (see keptSize), so reopening a chat or showing a
// row again does not walk its text. A kept layout holds the places of its text, not the text:
// the view reads the text where its owner keeps it.
class MojiView : public platform::View {
public:
    MojiView();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kFontSize = 14;
    static constexpr double kLineHeight = 18;
    static constexpr double kEmojiSize = 18;
    // The widest a reported width grows by itself, and the box a character is measured in.
    static constexpr double kWidthRule = 150;
    static constexpr double kCharBoxHeight = 40;

    // One placed item: a token (drawn as its picture, or an empty place) or one character.
    struct Piece {
        bool emoji = false;
        std::string_view text;
        platform::Rect frame;
    };
    using PieceSink = std::function<void(const Piece&)>;

    // Lays the text out from (0, 0), handing each item to the sink when one is given; returns
    // the size of the result.
    static platform::Size layout(std::string_view text, double maxWidth, const PieceSink* sink = nullptr);

    // Appends the text's pieces to the list: plain runs and bracketed pieces, alternating,
    // always ending with a plain run (possibly empty).
    static void getImageRange(std::string_view text, std::vector<std::string_view>& pieces);

    // Shows the text laid out at the width (in place of what the view showed) and takes the
    // size of the result. A text laid out at that width before is not laid out again. The view
    // keeps a copy of the text.
    void setContent(std::string_view text, double maxWidth);
    // The same for the text field of a row the view keeps (shared, not copied) while it shows
    // it: a long message is held by its row alone. A field that is not text is copied.
    void setContent(const platform::Value& row, std::string_view field, double maxWidth);
    std::string displayText() const override;

    // The size of the text laid out at the width (what layout() gives), from the kept layouts.
    static platform::Size keptSize(std::string_view text, double maxWidth);
    // Layouts are kept for the program while they hold at most this many bytes in all; past
    // that the kept ones are let go (views showing one keep theirs).
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    // For tests: characters placed by layouts and bytes held by the kept layouts and the width
    // table.
    static size_t charactersPlaced();
    static size_t keptBytes();
    static size_t keptLayoutBytes();

    // The items the view draws within a rectangle of its own: every token and every character
    // that takes room (one of no width shows nothing), in order.
    std::vector<Piece> piecesIn(const platform::Rect& area) const;

    void draw(platform::Painter& painter, platform::Rect dirty) override;

private:
    // The one walk of the layout from a place (a text's start, or a mark with its pen).
    // A place the walk can start again from: the first item of a line, and every kMarkEvery-th
    // item after it. Only marks are kept, not the items: drawing walks again the few stretches
    // between marks that meet its clip, so a layout costs a few bytes a line, not a slot an item.
    struct Mark {
        uint32_t begin : 31 = 0;
        uint32_t draws : 1 = 0;   // whether an item of its stretch shows (takes room)
        double x = 0;
    };
    static constexpr size_t kMarkEvery = 32;

    struct Print;
    struct Laid;
    class KeptLayouts;
    std::shared_ptr<const Laid> laid_;
    // Where the text shown lies: the field of a kept row, or the view's own copy.
    platform::Value row_;
    std::string field_;
    std::string ownText_;

    std::string_view text() const;
    void show(std::string_view text, double maxWidth);

    static std::shared_ptr<const Laid> layOut(std::string_view text, const Print& print, double maxWidth);

    template <bool Counted = true, class Visit>
    static platform::Size walk(std::string_view text, double maxWidth, Visit&& visit, double startX = 0, double startY = 0);
    template <class Visit>
    void forEachIn(const platform::Rect& area, Visit&& visit) const;
};
