#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// The pictures views name, as cairo surfaces: the bundle's, read from their PNG files on first
// use and kept for the life of the process (the bundle does not change while it runs), and
// remote ones (named by their address), read from the picture cache's file of the address
// (PNG or JPEG) once it is there. For the run loop's thread, which draws.
class BundlePictures {
public:
    struct Picture {
        cairo_surface_t* surface = nullptr;   // null: no such picture
        double scale = 1;                     // pixels per point of the file
    };
    static Picture named(const std::string& name);
};

}  // namespace platform
