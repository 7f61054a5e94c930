/*
 * Implements a label that keeps an attributed copy of its text. setText rebuilds the copy with no
 * attributes, and the range setters change it only once acceptsRange approves the range. draw lays
 * out the copy instead of the plain text, and each change ends with setNeedsDisplay so that the
 * next draw picks it up.
 */
#include "core/AttributedLabel.h"

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/AttributedTextLayout.h"
#include "platform/gfx/Painter.h"
#include "platform/base/Utf16.h"

using platform::AttributedString;
using platform::Rect;

const platform::ClassInfo& AttributedLabel::classInfo()
{
    static const platform::ClassInfo info("AttributedLabel", &SignalLabel::classInfo());
    return info;
}

AttributedLabel::AttributedLabel() = default;

AttributedLabel::AttributedLabel(Rect frame) : SignalLabel(frame) {}

void AttributedLabel::setText(std::optional<std::string> text)
{
    // No text gives the plain label an empty string but leaves attString_ null, so draw then
    // paints nothing.
    Label::setText(text.value_or(""));
    setNumberOfLines(0);
    attString_ = text ? std::make_shared<AttributedString>(*text) : nullptr;
    setNeedsDisplay();
}

bool AttributedLabel::acceptsRange(long location, long length) const
{
    if (!attString_ || location < 0 || length < 0) return false;
    // Both values are non-negative here, so the casts keep them. With the text "abc" (3 units),
    // location 1 and length 2 give end 3 and pass. Location 3 with length 0 fails because the
    // location must lie inside the text, and any range fails on an empty text.
    auto end = static_cast<size_t>(location) + static_cast<size_t>(length);
    size_t textLength = platform::utf16Length(text());
    return static_cast<size_t>(location) < textLength && end <= textLength && end <= attString_->length();
}

void AttributedLabel::setColor(platform::Color color, long location, long length)
{
    if (!acceptsRange(location, length)) return;
    attString_->setColor(static_cast<size_t>(location), static_cast<size_t>(length), color);
    setNeedsDisplay();
}

void AttributedLabel::setFont(const platform::Font& font, long location, long length)
{
    if (!acceptsRange(location, length)) return;
    platform::Font doubled = font;
    // A 12-point font is set on the range at 24 points.
    doubled.size = font.size * 2;
    attString_->setFont(static_cast<size_t>(location), static_cast<size_t>(length), doubled);
    setNeedsDisplay();
}

void AttributedLabel::setStyle(int style, long location, long length)
{
    if (!acceptsRange(location, length)) return;
    attString_->setUnderlineStyle(static_cast<size_t>(location), static_cast<size_t>(length), style);
    setNeedsDisplay();
}

void AttributedLabel::fillInOwnLook()
{
    if (!attString_) return;
    const platform::Font ownFont = font();
    const platform::Color ownColor = textColor();
    for (size_t i = 0; i < attString_->length(); ++i) {
        platform::TextAttributes attributes = attString_->attributesAt(i);
        // Only unset attributes are filled, one character at a time, so ranges already styled keep
        // their font and colour.
        if (!attributes.font) attString_->setFont(i, 1, ownFont);
        if (!attributes.color) attString_->setColor(i, 1, ownColor);
    }
    setNeedsDisplay();
}

void AttributedLabel::setAttString(std::shared_ptr<AttributedString> attString)
{
    attString_ = std::move(attString);
    setNeedsDisplay();
}

void AttributedLabel::draw(platform::Painter& painter, Rect)
{
    Rect area = bounds();
    // The layout works in the label's own coordinates, so the frame's origin is dropped.
    area.x = 0;
    area.y = 0;
    // The label shares the surface with what lies beneath it: it owns nothing there to clear.
    if (!attString_) return;
    platform::AttributedTextLayout layout(*attString_, {area.width, area.height}, textAlignment());
    layout.draw(painter, {0, kTextTop});
}
