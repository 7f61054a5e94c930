/*
 * Encodes and decodes the worker protocol's frames as raw fixed-width fields in the machine's byte
 * order. Writers append with put after a 12-byte header, and readers go through FieldReader, whose
 * failure is sticky, most of them ending with finished() so that a payload must be exactly as long
 * as its fields. readHeader bounds every payload by maxPayload before it is read, and each reader
 * then checks counts, lengths and numbers against the PdfDocument caps before allocating or
 * returning anything.
 */
#include "platform/media/pdf/PdfWorkerProtocol.h"

#include "platform/media/pdf/PdfDocument.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kMaxPathBytes = 4096;
constexpr size_t kMaxLinks = PdfDocument::kMaxPageLinks;
constexpr size_t kMaxUriBytes = PdfDocument::kMaxLinkAddressBytes;
// A link's fixed part is four doubles for its area, then an int32 page and a uint32 address
// length: 40 bytes before the address.
constexpr size_t kLinkFixedBytes = 4 * sizeof(double) + 2 * sizeof(int32_t);
// A draw request is an int32 index, two double resolutions and four int32 for the part: 36 bytes.
constexpr size_t kDrawBytes = sizeof(int32_t) + 2 * sizeof(double) + 4 * sizeof(int32_t);

template <typename T>
void put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads fixed-width fields off the front of a payload; once a read runs past its end, every
// later one fails too.
class FieldReader {
public:
    explicit FieldReader(std::string_view data) : data_(data) {}

    template <typename T>
    bool get(T& value)
    {
        // Assigning false makes the failure sticky: after one short read, every later get, bytes
        // and finished fails.
        if (!ok_ || data_.size() < sizeof(T)) return ok_ = false;
        std::memcpy(&value, data_.data(), sizeof(T));
        data_.remove_prefix(sizeof(T));
        return true;
    }
    bool bytes(size_t count, std::string& out)
    {
        if (!ok_ || data_.size() < count) return ok_ = false;
        out.assign(data_.data(), count);
        data_.remove_prefix(count);
        return true;
    }
    // This is true only when every read succeeded and nothing is left, so trailing bytes are
    // rejected.
    bool finished() const { return ok_ && data_.empty(); }

private:
    std::string_view data_;
    bool ok_ = true;
};

// A coordinate or size a page can have: a finite number, within what any page measures.
bool plausible(double value) { return std::isfinite(value) && std::fabs(value) < 1e9; }

}  // namespace

std::string PdfWorkerProtocol::header(Kind kind, size_t length)
{
    // Layout: "PD" at offset 0, version at 2, kind at 4, serial at 6 (zero until stamp), length at
    // 8, for 12 bytes in all.
    std::string out = "PD";
    put<uint16_t>(out, kVersion);
    put<uint16_t>(out, static_cast<uint16_t>(kind));
    put<uint16_t>(out, 0);
    put<uint32_t>(out, static_cast<uint32_t>(length));
    return out;
}

void PdfWorkerProtocol::stamp(std::string& frame, uint16_t serial)
{
    // This writes at offset 6, where header put the serial; a string shorter than a header is left
    // untouched.
    if (frame.size() >= kHeaderSize) std::memcpy(frame.data() + 6, &serial, sizeof(serial));
}

size_t PdfWorkerProtocol::maxPayload(Kind kind)
{
    switch (kind) {
    case Kind::Open: return kMaxPathBytes;
    case Kind::Draw: return kDrawBytes;
    case Kind::Links: return sizeof(int32_t);
    case Kind::Memory: return 0;
    // The count as a uint32, then two doubles per page.
    case Kind::Opened: return sizeof(uint32_t) + PdfDocument::kMaxPages * 2 * sizeof(double);
    // The 8-byte size, then four bytes per pixel at the pixel cap.
    case Kind::Picture: return 2 * sizeof(int32_t) + static_cast<size_t>(PdfDocument::kMaxPagePixels) * 4;
    case Kind::SharedPicture: return kPictureSizeBytes;
    // The count, then each link at most its fixed part plus the longest address.
    case Kind::LinkList: return sizeof(uint32_t) + kMaxLinks * (kLinkFixedBytes + kMaxUriBytes);
    case Kind::Failed: return 0;
    }
    return 0;
}

std::optional<PdfWorkerProtocol::Header> PdfWorkerProtocol::readHeader(std::string_view bytes)
{
    FieldReader reader(bytes.substr(2));
    uint16_t version = 0, kind = 0, serial = 0;
    uint32_t length = 0;
    if (bytes.size() != kHeaderSize || bytes.substr(0, 2) != "PD" || !reader.get(version) || !reader.get(kind) ||
        !reader.get(serial) || !reader.get(length) || version != kVersion)
        return std::nullopt;
    // Casting any uint16_t to Kind is valid, so unknown numbers are caught by listing the known
    // kinds.
    switch (static_cast<Kind>(kind)) {
    case Kind::Open:
    case Kind::Draw:
    case Kind::Links:
    case Kind::Memory:
    case Kind::Opened:
    case Kind::Picture:
    case Kind::SharedPicture:
    case Kind::LinkList:
    case Kind::Failed:
        break;
    default:
        return std::nullopt;
    }
    const Header header{static_cast<Kind>(kind), length, serial};
    // Callers get a length already within its kind's cap, which is 0 for Memory and Failed.
    if (length > maxPayload(header.kind)) return std::nullopt;
    return header;
}

std::string PdfWorkerProtocol::openRequest(const std::string& path)
{
    return header(Kind::Open, path.size()) + path;
}

std::string PdfWorkerProtocol::drawRequest(const DrawRequest& request)
{
    std::string out = header(Kind::Draw, kDrawBytes);
    put<int32_t>(out, request.index);
    put<double>(out, request.xres);
    put<double>(out, request.yres);
    // Fields go in the order readDrawRequest reads them: index, xres, yres, x, y, w, h.
    for (int value : {request.x, request.y, request.w, request.h}) put<int32_t>(out, value);
    return out;
}

std::string PdfWorkerProtocol::linksRequest(int index)
{
    std::string out = header(Kind::Links, sizeof(int32_t));
    put<int32_t>(out, index);
    return out;
}

std::string PdfWorkerProtocol::memoryRequest() { return header(Kind::Memory, 0); }

std::optional<PdfWorkerProtocol::DrawRequest> PdfWorkerProtocol::readDrawRequest(std::string_view payload)
{
    FieldReader reader(payload);
    int32_t index = 0, x = 0, y = 0, w = 0, h = 0;
    DrawRequest request;
    if (!reader.get(index) || !reader.get(request.xres) || !reader.get(request.yres) || !reader.get(x) ||
        !reader.get(y) || !reader.get(w) || !reader.get(h) || !reader.finished())
        return std::nullopt;
    // Written as !(x > 0) so that NaN, which fails every comparison, is rejected along with zero
    // and negatives; plausible then rejects infinities and magnitudes of 1e9 or more. The index
    // and the part pass unchecked here.
    if (!(request.xres > 0) || !(request.yres > 0) || !plausible(request.xres) || !plausible(request.yres))
        return std::nullopt;
    request.index = index;
    request.x = x;
    request.y = y;
    request.w = w;
    request.h = h;
    return request;
}

std::optional<int> PdfWorkerProtocol::readLinksRequest(std::string_view payload)
{
    FieldReader reader(payload);
    int32_t index = 0;
    if (!reader.get(index) || !reader.finished()) return std::nullopt;
    return index;
}

std::string PdfWorkerProtocol::openedReply(const std::vector<Size>& pageSizes)
{
    // For two pages the payload is 4 + 2 * 16 = 36 bytes.
    std::string out = header(Kind::Opened, sizeof(uint32_t) + pageSizes.size() * 2 * sizeof(double));
    put<uint32_t>(out, static_cast<uint32_t>(pageSizes.size()));
    for (const Size& size : pageSizes) {
        put<double>(out, size.width);
        put<double>(out, size.height);
    }
    return out;
}

std::string PdfWorkerProtocol::pictureReplyHead(const OffscreenPicture& picture)
{
    // The length counts stride * height pixel bytes, which follow this head; readers accept it
    // only when that equals width * height * 4.
    const size_t bytes = static_cast<size_t>(picture.stride()) * picture.height();
    std::string out = header(Kind::Picture, kPictureSizeBytes + bytes);
    put<int32_t>(out, picture.width());
    put<int32_t>(out, picture.height());
    return out;
}

std::string PdfWorkerProtocol::sharedPictureReplyHead(const OffscreenPicture& picture)
{
    std::string out = header(Kind::SharedPicture, kPictureSizeBytes);
    put<int32_t>(out, picture.width());
    put<int32_t>(out, picture.height());
    return out;
}

std::string PdfWorkerProtocol::pictureReply(const OffscreenPicture& picture)
{
    return pictureReplyHead(picture) +
           std::string(reinterpret_cast<const char*>(picture.data()), static_cast<size_t>(picture.stride()) * picture.height());
}

std::string PdfWorkerProtocol::linkListReply(const std::vector<PdfLink>& links)
{
    std::string body;
    uint32_t count = 0;
    for (const PdfLink& link : links) {
        // At most kMaxLinks links go out. A link with a longer address is skipped whole rather
        // than cut, and count tallies only the links written, so it matches the body.
        if (count == kMaxLinks) break;
        if (link.uri.size() > kMaxUriBytes) continue;
        for (double value : {link.area.x, link.area.y, link.area.width, link.area.height}) put<double>(body, value);
        put<int32_t>(body, link.page);
        put<uint32_t>(body, static_cast<uint32_t>(link.uri.size()));
        body += link.uri;
        ++count;
    }
    // The length is known only once the body is built: one link with a 3-byte address makes 4 + 40
    // + 3 = 47.
    std::string out = header(Kind::LinkList, sizeof(uint32_t) + body.size());
    put<uint32_t>(out, count);
    return out + body;
}

std::string PdfWorkerProtocol::failedReply() { return header(Kind::Failed, 0); }

std::optional<std::vector<Size>> PdfWorkerProtocol::readOpened(std::string_view payload)
{
    FieldReader reader(payload);
    uint32_t count = 0;
    // The exact size is checked against count before the vector is made, so a count larger than
    // the bytes sent allocates nothing.
    if (!reader.get(count) || count < 1 || count > static_cast<uint32_t>(PdfDocument::kMaxPages) ||
        payload.size() != sizeof(uint32_t) + count * 2 * sizeof(double))
        return std::nullopt;
    std::vector<Size> sizes(count);
    // Zero is accepted, as is any side up to kMaxPageSide.
    const auto side = [](double value) { return std::isfinite(value) && value >= 0 && value <= kMaxPageSide; };
    for (Size& size : sizes) {
        reader.get(size.width);
        reader.get(size.height);
        if (!side(size.width) || !side(size.height)) return std::nullopt;
    }
    if (!reader.finished()) return std::nullopt;
    return sizes;
}

std::optional<PdfWorkerProtocol::PictureSize> PdfWorkerProtocol::readPictureSize(std::string_view size)
{
    FieldReader reader(size);
    int32_t width = 0, height = 0;
    // The product is taken in long long, so two large int32 values cannot overflow before they are
    // compared with the cap.
    if (!reader.get(width) || !reader.get(height) || !reader.finished() || width < 1 || height < 1 ||
        static_cast<long long>(width) * height > PdfDocument::kMaxPagePixels)
        return std::nullopt;
    return PictureSize{width, height};
}

OffscreenPictureRef PdfWorkerProtocol::pictureFor(std::string_view size, size_t length)
{
    const auto picture = readPictureSize(size);
    // The length must match exactly: a 10 by 10 picture needs 8 + 400 = 408 bytes.
    if (!picture || length != kPictureSizeBytes + static_cast<size_t>(picture->width) * picture->height * 4)
        return nullptr;
    return std::make_shared<OffscreenPicture>(picture->width, picture->height);
}

OffscreenPictureRef PdfWorkerProtocol::readPicture(std::string_view payload)
{
    OffscreenPictureRef picture = pictureFor(payload.substr(0, kPictureSizeBytes), payload.size());
    if (picture)
        std::memcpy(picture->data(), payload.data() + kPictureSizeBytes, payload.size() - kPictureSizeBytes);
    return picture;
}

std::optional<std::vector<PdfLink>> PdfWorkerProtocol::readLinkList(std::string_view payload, int pageCount)
{
    FieldReader reader(payload);
    uint32_t count = 0;
    // links grows only as entries parse, so a large count with a short payload fails before much
    // is allocated.
    if (!reader.get(count) || count > kMaxLinks) return std::nullopt;
    std::vector<PdfLink> links;
    for (uint32_t i = 0; i < count; ++i) {
        PdfLink link;
        int32_t page = 0;
        uint32_t uriBytes = 0;
        // uriBytes is bounded before bytes() copies that many.
        if (!reader.get(link.area.x) || !reader.get(link.area.y) || !reader.get(link.area.width) ||
            !reader.get(link.area.height) || !reader.get(page) || !reader.get(uriBytes) || uriBytes > kMaxUriBytes ||
            !reader.bytes(uriBytes, link.uri))
            return std::nullopt;
        // A page outside 0..pageCount is refused, and only page 0 may carry an address, so no
        // entry holds both a page and an address.
        if (!plausible(link.area.x) || !plausible(link.area.y) || !plausible(link.area.width) ||
            !plausible(link.area.height) || page < 0 || page > pageCount || (page != 0 && !link.uri.empty()))
            return std::nullopt;
        link.page = page;
        links.push_back(std::move(link));
    }
    if (!reader.finished()) return std::nullopt;
    return links;
}

}  // namespace platform
