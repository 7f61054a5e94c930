#pragma once

#include "platform/gfx/TextAlignment.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextLayout;

// A styled stretch of a label's text; positions count UTF-16 units.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    std::optional<Color> color;
    std::optional<Font> font;
    bool underline = false;
};

// A line or block of text. Labels take no touches unless made tappable.
class Label : public View {
public:
    Label();
    explicit Label(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& text() const { return text_; }
    // Replaces the text and drops the styled runs.
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    Color highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(Color color) { highlightedTextColor_ = color; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);

    // Styled runs over the text (colour, font, underline), applied in order.
    const std::vector<TextRun>& runs() const { return runs_; }
    void addRun(TextRun run);
    void clearRuns() { runs_.clear(); }
    // The colour, font and underline in force at a UTF-16 position.
    TextRun styleAt(size_t position) const;

    Size sizeThatFits(Size size) const override;
    // The size a text takes in a label of `lines` lines (0: any number) wrapped at `width` (0:
    // unwrapped), as far as a screen shows it: one line at most a screen wide, more at most a
    // screen tall (wrapped at the screen's width when not at their own). No label shows more.
    static Size shownSize(const std::string& text, const Font& font, int lines, double width);
    // The text laid out at the label's size as it is drawn (in the font shrunk to fit when it
    // adjusts it), made again only when the text, font, lines, alignment or size change.
    const TextLayout& textLayout() const;
    std::string displayText() const override { return text_; }
    // A label that lays its text out itself, in draw(), says so: its text is not drawn twice.
    virtual bool drawsOwnText() const { return false; }

    void draw(Painter& painter, Rect dirty) override;

private:
    std::string text_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    Color highlightedTextColor_ = Color::black();
    bool highlighted_ = false;
    TextAlignment alignment_ = TextAlignment::Left;
    int lines_ = 1;
    bool adjustsFontSize_ = false;
    std::vector<TextRun> runs_;
    mutable std::shared_ptr<const TextLayout> layout_;

    Font fittedFont(double width) const;
    void drawRuns(Painter& painter, Color color) const;
};

}  // namespace platform
