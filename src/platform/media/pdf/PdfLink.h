#pragma once

#include "platform/gfx/Geometry.h"

#include <string>

namespace platform {

// A link on a page: an address out of the document, or a page inside it.
struct PdfLink {
    Rect area;          // in page points from the page's top left
    std::string uri;    // empty for a link inside the document
    int page = 0;       // 1-based target page; 0 for a link out
};

}  // namespace platform
