#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// The bundle's pictures as cairo surfaces, read from their PNG files on first use and kept for
// the life of the process (the bundle does not change while it runs). For the drawing thread.
class BundlePictures {
public:
    struct Picture {
        cairo_surface_t* surface = nullptr;   // null: no such picture
        double scale = 1;                     // pixels per point of the file
    };
    static Picture named(const std::string& name);
};

}  // namespace platform
