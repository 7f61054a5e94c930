#pragma once

#include <cstddef>
#include <functional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// The pictures views name, as cairo surfaces: the bundle's, read from their PNG files on first
// use and kept for the life of the process (the bundle does not change while it runs), and
// remote ones (named by their address), read from the picture cache's file of the address
// (PNG or JPEG) once it is there. Decoded remote pictures are kept up to a memory budget, the
// least recently drawn going first; a JPEG is decoded no larger than it is shown. A remote
// picture is best decoded ahead, off the run loop (prepareRemote); one drawn before that is
// decoded as it is drawn. For the run loop's thread, which draws.
class BundlePictures {
public:
    // What the decoded remote pictures may hold together, beyond the one drawn last.
    static constexpr size_t kRemoteBytes = 64 << 20;
    static constexpr size_t kRemoteKept = 64;

    struct Picture {
        cairo_surface_t* surface = nullptr;   // null: no such picture
        double scale = 1;                     // pixels per point of the file
    };
    // `shownWidth` and `shownHeight`: the device pixels it is drawn into (zero: unknown).
    static Picture named(const std::string& name, int shownWidth = 0, int shownHeight = 0);
    // Decodes the remote picture of the file for the size it is shown at on a queue of its own
    // and keeps it; `done` runs on the run loop afterwards with whether it decoded (not: over
    // the pixel cap or unreadable). At once (on a later pass) when it is kept decoded already.
    static void prepareRemote(const std::string& url, const std::string& path, int shownWidth, int shownHeight,
                              std::function<void(bool decoded)> done);
    // The bytes of the decoded remote pictures kept.
    static size_t remoteBytes();
};

}  // namespace platform
