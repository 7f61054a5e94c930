#pragma once

#include "platform/gfx/OffscreenPicture.h"

namespace platform {

// A drawn page's pixels in shared memory (a memfd): the worker draws into it and seals it, the
// program maps the sealed memory and uses the pixels where they lie. Only sealed memory of
// exactly the picture's size is mapped: memory the worker could still shrink would fault the
// program when read, and memory it could still write could change under the picture.
class PdfSharedPixels {
public:
    // A picture of width x height over fresh shared memory (the pixels written there directly),
    // and the memory's descriptor, the caller's to close. Null and -1 when no memory comes.
    struct Drawing {
        OffscreenPictureRef picture;
        int memory = -1;
    };
    // `reserved`, when it is memory reserve() made for this size, is used instead (and closed
    // otherwise).
    static Drawing create(int width, int height, int reserved = -1);
    // Fresh memory for a later picture of width x height, its pages allocated now rather than
    // one by one as that picture is drawn (a worker reserves the next page's while the program
    // is busy with the last); the descriptor, -1 when none comes.
    static int reserve(int width, int height);
    // Seals `memory` against any change in size or content; every picture over it must be gone
    // first (the system refuses sealing memory that is still mapped writable).
    static bool seal(int memory);
    // The picture of width x height over `memory`, which the picture keeps mapped (privately: its
    // changes stay its own); null when the memory is not sealed against changes or holds other
    // than the picture's bytes.
    static OffscreenPictureRef map(int memory, int width, int height);
};

}  // namespace platform
