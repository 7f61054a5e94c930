#pragma once

#include <string>

typedef struct _cairo cairo_t;

namespace artwork {

// Draws the named glyph in the current source colour into the square (x, y, size, size).
// Glyphs are line drawings on a 24-unit grid, so they stay alike at every size. False for a
// name this tool does not know.
bool drawGlyph(cairo_t* cairo, const std::string& name, double x, double y, double size);

}  // namespace artwork
