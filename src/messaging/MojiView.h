#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A chat text with inline emoji: every character its own label at 14 points and every
// bracketed piece an 18-point picture, on 18-point lines wrapped when the pen has reached the
// maximum width. The chat's row heights come from the same layout, without building views.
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

    // Adds the laid-out items to what the view holds and takes the size of the result.
    void setContent(std::string_view text, double maxWidth);
    std::string displayText() const override { return text_; }

private:
    std::string text_;
};
