#include "platform/media/player/Mp4Boxes.h"

#include <algorithm>

namespace platform {

namespace {

// A movie or fragment box larger than this passes as it comes, unread (a fragment's box holds its
// samples' table, some kilobytes for a few seconds).
constexpr uint64_t kMostHeld = 8 << 20;
constexpr size_t kHeader = 8;
constexpr size_t kLargeHeader = 16;

uint64_t bigEndian(const std::string& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void writeBigEndian(std::string& bytes, size_t at, size_t width, uint64_t value)
{
    for (size_t i = width; i-- > 0; value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
}

// Each box between from and end (a box's children): its type, where it starts, and its size.
template <class Visit>
void forEachBox(const std::string& bytes, size_t from, size_t end, Visit visit)
{
    while (from + kHeader <= end) {
        uint64_t size = bigEndian(bytes, from, 4);
        const std::string type = bytes.substr(from + 4, 4);
        if (size == 1) {
            if (from + kLargeHeader > end) return;
            size = bigEndian(bytes, from + 8, 8);
        } else if (size == 0) {
            size = end - from;
        }
        if (size < kHeader || size > end - from) return;
        visit(type, from, static_cast<size_t>(size));
        from += static_cast<size_t>(size);
    }
}

// Where a box's contents start (after its header).
size_t contentOf(const std::string& bytes, size_t box) { return box + (bigEndian(bytes, box, 4) == 1 ? kLargeHeader : kHeader); }

}  // namespace

void Mp4Boxes::feed(const uint8_t* data, size_t size, std::string* out)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    while (size > 0) {
        if (toTheEnd_) {
            out->append(bytes, size);
            return;
        }
        size_t taken = 0;
        if (passing_ > 0) {
            taken = static_cast<size_t>(std::min<uint64_t>(passing_, size));
            out->append(bytes, taken);
            passing_ -= taken;
        } else if (heldSize_ > 0) {
            taken = static_cast<size_t>(std::min<uint64_t>(heldSize_ - held_.size(), size));
            held_.append(bytes, taken);
        } else {
            const size_t wanted = head_.size() >= kHeader && bigEndian(head_, 0, 4) == 1 ? kLargeHeader : kHeader;
            taken = std::min(wanted - head_.size(), size);
            head_.append(bytes, taken);
            if (head_.size() == kHeader && bigEndian(head_, 0, 4) == 1) {
                bytes += taken;
                size -= taken;
                continue;   // a large size follows
            }
            if (head_.size() == wanted) {
                const uint64_t stated = bigEndian(head_, 0, 4);
                const uint64_t boxSize = stated == 1 ? bigEndian(head_, 8, 8) : stated;
                const std::string type = head_.substr(4, 4);
                if (stated == 0 || boxSize < head_.size()) {
                    toTheEnd_ = true;   // to the end of the stream, or not a box at all
                    out->append(head_);
                } else if ((type == "moov" || type == "moof") && boxSize <= kMostHeld) {
                    held_ = head_;
                    heldSize_ = boxSize;
                } else {
                    out->append(head_);
                    passing_ = boxSize - head_.size();
                }
                head_.clear();
            }
        }
        bytes += taken;
        size -= taken;
        if (heldSize_ > 0 && held_.size() == heldSize_) {
            (held_.compare(4, 4, "moov") == 0 ? onMovie_ : onFragment_)(held_);
            out->append(held_);
            held_.clear();
            heldSize_ = 0;
        }
    }
}

void Mp4Boxes::finish(std::string* out)
{
    out->append(head_);
    out->append(held_);
    head_.clear();
    held_.clear();
    heldSize_ = 0;
}

std::map<uint32_t, uint32_t> Mp4Boxes::timescales(const std::string& moov)
{
    std::map<uint32_t, uint32_t> found;
    forEachBox(moov, contentOf(moov, 0), moov.size(), [&](const std::string& type, size_t trak, size_t trakSize) {
        if (type != "trak") return;
        uint32_t track = 0, timescale = 0;
        forEachBox(moov, contentOf(moov, trak), trak + trakSize, [&](const std::string& inner, size_t at, size_t size) {
            const size_t content = contentOf(moov, at);
            if (inner == "tkhd" && content + 24 <= at + size) {
                track = static_cast<uint32_t>(bigEndian(moov, content + (moov[content] == 1 ? 20 : 12), 4));
            } else if (inner == "mdia") {
                forEachBox(moov, content, at + size, [&](const std::string& media, size_t mdhd, size_t mdhdSize) {
                    const size_t header = contentOf(moov, mdhd);
                    if (media == "mdhd" && header + 24 <= mdhd + mdhdSize)
                        timescale = static_cast<uint32_t>(bigEndian(moov, header + (moov[header] == 1 ? 20 : 12), 4));
                });
            }
        });
        if (track && timescale) found[track] = timescale;
    });
    return found;
}

void Mp4Boxes::retime(std::string& moof, const std::function<uint64_t(uint32_t track, uint64_t time)>& move)
{
    forEachBox(moof, contentOf(moof, 0), moof.size(), [&](const std::string& type, size_t traf, size_t trafSize) {
        if (type != "traf") return;
        uint32_t track = 0;
        forEachBox(moof, contentOf(moof, traf), traf + trafSize, [&](const std::string& inner, size_t at, size_t size) {
            const size_t content = contentOf(moof, at);
            if (inner == "tfhd" && content + 8 <= at + size) {
                track = static_cast<uint32_t>(bigEndian(moof, content + 4, 4));
            } else if (inner == "tfdt" && track != 0) {
                const size_t width = moof[content] == 1 ? 8 : 4;
                if (content + 4 + width > at + size) return;
                const uint64_t moved = move(track, bigEndian(moof, content + 4, width));
                if (width == 8 || moved <= 0xFFFFFFFFu) writeBigEndian(moof, content + 4, width, moved);
            }
        });
    });
}

}  // namespace platform
