#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Reads a PNG or baseline JPEG file (told apart by their first bytes) into a new cairo image
// surface that the caller owns; null for another format or a file that does not read.
cairo_surface_t* readPictureFile(const std::string& path);

}  // namespace platform
