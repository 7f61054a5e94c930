/*
 * Registers BaseLabel's class record under SignalLabel's, and builds the styled labels the screens
 * use, each made through the platform's make with its text and style set in turn.
 */
#include "core/BaseLabel.h"

using platform::SignalLabel;

const platform::ClassInfo& BaseLabel::classInfo()
{
    static const platform::ClassInfo info("BaseLabel", &SignalLabel::classInfo());
    return info;
}

std::shared_ptr<SignalLabel> BaseLabel::initLabel(const std::string& text, const platform::Font& font,
                                                  platform::Color color, platform::TextAlignment alignment)
{
    auto label = platform::make<SignalLabel>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setNumberOfLines(0);
    return label;
}
