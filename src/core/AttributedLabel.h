#pragma once

#include "platform/ui/SignalLabel.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class AttributedString;
}

// A label that draws chosen ranges of its text with a colour, a font or an underline of their
// own. Ranges count UTF-16 units; a range that does not lie within the text changes nothing.
// Characters without a font or colour of their own are drawn in the text engine's default
// (AttributedString::defaultFont, black), not in the label's font and colour.
class AttributedLabel : public platform::SignalLabel {
public:
    AttributedLabel();
    explicit AttributedLabel(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kTextTop = 3;

    // Sets the text as a label does, on as many lines as it needs, and drops every attribute;
    // no text leaves no attributed string.
    void setText(std::optional<std::string> text);

    void setColor(platform::Color color, long location, long length);
    // The label's own font (which the attributed text does not use).
    using SignalLabel::setFont;
    // The range gets the font's face at twice its point size.
    void setFont(const platform::Font& font, long location, long length);
    // The range gets that underline code (0 none, 1 single, 2 thick, 9 double).
    void setStyle(int style, long location, long length);

    // Gives the characters without a font or colour of their own the label's font and text
    // colour, for a text meant to look like the label but for its ranges.
    void fillInOwnLook();

    const std::shared_ptr<platform::AttributedString>& attString() const { return attString_; }
    void setAttString(std::shared_ptr<platform::AttributedString> attString);

    // Lays the attributed text out from kTextTop points down over what lies beneath, wrapping
    // at the width, each line placed by the label's alignment; lines that do not fit are not
    // drawn.
    void draw(platform::Painter& painter, platform::Rect dirty) override;
    bool drawsOwnText() const override { return true; }

private:
    // Within the label's text (and the attributed string, should one of another length have
    // been set).
    bool acceptsRange(long location, long length) const;

    std::shared_ptr<platform::AttributedString> attString_;
};
