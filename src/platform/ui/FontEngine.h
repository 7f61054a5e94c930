#pragma once

// Internal to the layer: the text measurer's pango setup (fonts, resolution, unhinted outlines),
// lent to the drawing code so that drawn text is laid out exactly as it was measured. Only
// sources that already talk to pango include this.

#include <functional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextAlignment.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::fontengine {

// Lays the text out in the font, wrapped at the width (not wrapped when it is not a positive
// finite number) and aligned within it, and hands the layout to use while the measurer's lock
// is held. With maxLines > 0 a paragraph keeps that many lines, the last cut short with "…" when
// more would follow. The layout belongs to the measurer: use must not keep it or change it.
void withLayout(const std::string& text, const Font& font, double width, TextAlignment alignment, int maxLines,
                const std::function<void(PangoLayout*)>& use);

}  // namespace platform::fontengine
