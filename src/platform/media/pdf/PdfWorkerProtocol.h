#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/OffscreenPicture.h"
#include "platform/media/pdf/PdfLink.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The messages between the program and its PDF worker. Each is a frame: a 12-byte header (the
// bytes "PD", the protocol's version, the message's kind, a request's serial number, which its
// reply repeats, and the payload's length) and the payload, numbers in the machine's own byte order (both ends run on it). Every length
// and count read is bounded before it is used: a worker is a process reading hostile files, and
// what it sends back is read as carefully as the files themselves.
class PdfWorkerProtocol {
public:
    static constexpr uint16_t kVersion = 3;
    static constexpr size_t kHeaderSize = 12;

    enum class Kind : uint16_t {
        Open = 1,     // the file's path
        Draw = 2,     // DrawRequest
        Links = 3,    // a page's index
        // Nothing: with it comes the descriptor of the memory the program lends for pictures
        // (PdfSharedPixels), sent once, first. It has no reply.
        Memory = 4,
        Opened = 101, // the pages' sizes
        Picture = 102,
        LinkList = 103,
        Failed = 104, // nothing: the file does not open, or the page does not draw
        // A picture's size, its pixels at the start of the memory the program lent: written once
        // by the worker, copied out by the program within the memory's size. Received, it is a
        // Picture.
        SharedPicture = 105,
    };

    struct DrawRequest {
        int index = 0;
        double xres = 72, yres = 72;
        int x = -1, y = -1, w = -1, h = -1;   // the part drawn; w, h below one for the whole page
    };

    // The header of a message of `kind` whose payload is `length` bytes long.
    static std::string header(Kind kind, size_t length);
    // The kind and payload length a header gives; nullopt for anything else than a header of
    // this version, of a known kind, with a length that kind can have.
    struct Header {
        Kind kind;
        uint32_t length;
        uint16_t serial = 0;
    };
    static std::optional<Header> readHeader(std::string_view bytes);
    // Sets the serial number of a whole frame (or its header).
    static void stamp(std::string& frame, uint16_t serial);
    // The most bytes a payload of `kind` may have.
    static size_t maxPayload(Kind kind);

    static std::string openRequest(const std::string& path);
    static std::string drawRequest(const DrawRequest& request);
    static std::string linksRequest(int index);
    static std::string memoryRequest();
    static std::optional<DrawRequest> readDrawRequest(std::string_view payload);
    static std::optional<int> readLinksRequest(std::string_view payload);

    static std::string openedReply(const std::vector<Size>& pageSizes);
    // A picture's reply is its header and size, then its pixels as the picture holds them.
    static std::string pictureReplyHead(const OffscreenPicture& picture);
    static std::string pictureReply(const OffscreenPicture& picture);
    static std::string sharedPictureReplyHead(const OffscreenPicture& picture);
    static std::string linkListReply(const std::vector<PdfLink>& links);
    static std::string failedReply();
    // Nullopt (or null) for a payload that is not what its kind holds: sizes that are no
    // numbers, counts over the caps, lengths that disagree with the counts.
    static std::optional<std::vector<Size>> readOpened(std::string_view payload);
    static OffscreenPictureRef readPicture(std::string_view payload);
    // The picture a reply's payload of `length` bytes holds, from its first kPictureSizeBytes
    // (its size): one to read the pixels into, or null when the size is none, over the pixel
    // cap, or disagrees with the length.
    static constexpr size_t kPictureSizeBytes = 8;
    static OffscreenPictureRef pictureFor(std::string_view size, size_t length);
    // The size a picture reply's first kPictureSizeBytes give, or nullopt when it is none or over
    // the pixel cap.
    struct PictureSize {
        int width = 0, height = 0;
    };
    static std::optional<PictureSize> readPictureSize(std::string_view size);
    // The longest side a page may have, in points: the PDF format's own limit. A file whose
    // pages measure more does not open.
    static constexpr double kMaxPageSide = 14'400;
    static std::optional<std::vector<PdfLink>> readLinkList(std::string_view payload, int pageCount);
};

}  // namespace platform
