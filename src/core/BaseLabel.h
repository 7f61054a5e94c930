#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/ui/SignalLabel.h"

#include <memory>
#include <string>

// The label factory the screens build most of their texts with.
class BaseLabel : public platform::SignalLabel {
public:
    using SignalLabel::SignalLabel;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // A plain SignalLabel (not a BaseLabel) with the text, font, colour and alignment, as many
    // lines as the text needs, and no frame yet.
    static std::shared_ptr<platform::SignalLabel> initLabel(const std::string& text, const platform::Font& font,
                                                            platform::Color color,
                                                            platform::TextAlignment alignment);
};
