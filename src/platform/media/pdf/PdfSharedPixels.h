#pragma once

#include "platform/gfx/OffscreenPicture.h"

#include <cstddef>
#include <memory>

namespace platform {

// The memory a worker draws pages into, shared between the two processes and reused page after
// page: the program makes it and lends it to its worker once, so that a page costs neither
// fresh memory nor its faults, and the pixels cross between the processes without the socket.
//
// The program's side never trusts the worker with sizes: the memory is sealed against growing,
// shrinking and any further seal before the worker gets it, so the worker cannot make the
// program's mapping fault, and a picture is read only within the size the program made, into a
// picture of the program's own. All a worker, even a compromised one, can change is pixel values.
class PdfSharedPixels {
public:
    ~PdfSharedPixels();
    PdfSharedPixels(const PdfSharedPixels&) = delete;
    PdfSharedPixels& operator=(const PdfSharedPixels&) = delete;

    // The program's: fresh memory of `bytes`, sealed, mapped for reading (its pages taken only as
    // they are drawn into); null when none comes.
    static std::unique_ptr<PdfSharedPixels> create(size_t bytes);
    // The worker's: the memory the program lent (`memory`, which it then owns), mapped for
    // writing at the size it has; null when it cannot be mapped.
    static std::shared_ptr<PdfSharedPixels> adopt(int memory);

    int descriptor() const { return memory_; }
    size_t size() const { return bytes_; }
    // A copy of the width x height picture at the memory's start, in memory of the program's own;
    // null when the size is none or more than the memory holds.
    OffscreenPictureRef copy(int width, int height) const;
    // The worker's: a width x height picture over the memory itself, which it keeps mapped; null
    // when it does not fit.
    static OffscreenPictureRef picture(const std::shared_ptr<PdfSharedPixels>& pixels, int width, int height);

private:
    PdfSharedPixels(int memory, void* base, size_t bytes) : memory_(memory), base_(base), bytes_(bytes) {}
    // Whether a width x height picture fits in the memory.
    bool fits(int width, int height) const;

    int memory_;
    void* base_;
    size_t bytes_;
};

}  // namespace platform
