#pragma once

#include <cstddef>
#include <functional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// The pictures views name, as cairo surfaces: the bundle's, read from their PNG files on first
// use and kept for the life of the process (the bundle does not change while it runs), and
// remote ones (named by their address), read from the picture cache's file of the address
// (PNG or JPEG) once it is there. Remote pictures are decoded off the run loop, no larger than
// they are shown, and kept within a memory budget, the least recently drawn going first: one
// drawn before it is decoded draws nothing (its placeholder) and asks for its decoding, and the
// window redraws once it is ready. For the run loop's thread, which draws.
class BundlePictures {
public:
    // What the decoded remote pictures may hold together, and how many they may be: as many
    // as one screen of a page of small pictures shows (a page holds 10,000 elements at most), or
    // each frame would drop what the one before decoded.
    static constexpr size_t kRemoteBytes = 64 << 20;
    static constexpr size_t kRemoteKept = 10000;
    // The most pixels one remote picture is decoded to, however large it is shown: a quarter of
    // the budget, so that the pictures of a screen fit in it together.
    static constexpr long long kRemotePixels = kRemoteBytes / 4 / 4;

    struct Picture {
        cairo_surface_t* surface = nullptr;   // null: no such picture
        double scale = 1;                     // pixels per point of the file
        bool pending = false;                 // a remote picture being decoded: nothing to draw yet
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
    // How many remote pictures have been decoded so far, each decoding of a file counted.
    static size_t remoteDecodes();
    // Whether a remote picture asked for is still being decoded.
    static bool decodingRemote();
    // Test hook: told of each remote picture decoded, in the order the decoding queue takes them,
    // with the pixels its reader decoded; on the decoding queue's thread. Null: none told.
    using DecodeWatch = std::function<void(const std::string& url, long long pixels)>;
    static void watchRemoteDecodesForTest(DecodeWatch watch);
};

}  // namespace platform
