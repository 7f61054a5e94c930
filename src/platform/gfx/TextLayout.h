#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextAlignment.h"
#include "platform/gfx/TextMeasurer.h"

typedef struct _PangoLayout PangoLayout;

namespace platform {

namespace fontengine {
struct LaidLines;
struct KeptLayout;
}  // namespace fontengine

// A text laid out in a font at a size, keeping the lines a label shows (as TextMeasurer::measure
// keeps them), made once per change of the text, font or size and drawn from until the next. A
// long text costs what its kept lines cost; a text of many lines is drawn only where it shows.
// It does not hold the text: the caller keeps it and hands it back to draw.
class TextLayout {
public:
    TextLayout(const std::string& text, Font font, Size size, int maxLines, TextAlignment alignment);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const Font& font() const { return font_; }
    Size size() const { return size_; }
    TextAlignment alignment() const { return alignment_; }
    const TextMetrics& metrics() const { return metrics_; }

    // For the painter: the pango layout of the kept lines between top and bottom (points from
    // the first line's top; all of them when the text has few lines) and the top of its first
    // line. The pango layout is made when those lines first show and kept; the last kept line is
    // cut short with "…" when more text follows in its paragraph. text is the text laid out.
    void withLinesShown(const std::string& text, double top, double bottom,
                        const std::function<void(PangoLayout*, double lineTop)>& use) const;

private:
    Font font_;
    Size size_;
    TextAlignment alignment_;
    std::shared_ptr<const fontengine::LaidLines> laid_;
    TextMetrics metrics_;
    mutable std::shared_ptr<fontengine::KeptLayout> shown_;
    mutable size_t shownFirst_ = 0, shownLast_ = 0;

    std::shared_ptr<fontengine::KeptLayout> layOut(std::string_view text, size_t first, size_t last) const;
};

}  // namespace platform
