#pragma once

#include "platform/ui/PixelImage.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Reads a PNG or baseline JPEG file (told apart by their first bytes) into a new cairo image
// surface that the caller owns; null for another format or a file that does not read. A JPEG
// cut short or corrupt shows what decodes, unless whole is asked for: then it does not read.
cairo_surface_t* readPictureFile(const std::string& path, bool whole = false);

// The same file, whole, as RGB pixels (transparent parts laid on white); null when it does not
// read.
PixelImageRef readPixelImage(const std::string& path);

}  // namespace platform
