/*
 * Rewrites fragmented MP4 as it streams and reads the tracks of a movie box. feed splits the byte
 * stream into top-level boxes. It holds a whole movie or fragment box of at most 8 MiB, hands it
 * to the movie or fragment callback, then passes it on; every other box passes through as it
 * arrives, and finish flushes what is still held. The track readers walk a movie box's traks for
 * ids, timescales, handlers and the first video track's decoder setup. retimeMovie gives tracks a
 * new media timescale, and retime moves a fragment's decode times and scales its durations.
 */
#include "platform/media/player/Mp4Boxes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// A movie or fragment box larger than this passes as it comes, unread (a fragment's box holds its
// samples' table, some kilobytes for a few seconds).
constexpr uint64_t kMostHeld = 8 << 20;
// A box header: a 32-bit size and a four-character type.
constexpr size_t kHeader = 8;
// The large form adds a 64-bit size after the type.
constexpr size_t kLargeHeader = 16;
// A visual sample entry's fields before its boxes (reserved, data reference, sizes, resolution,
// compressor name, depth).
constexpr size_t kVisualEntryFields = 78;

// Reads width bytes from at, most significant first: 00 00 01 00 gives 256; at + width must lie
// within bytes.
uint64_t bigEndian(const std::string& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Writes the low width bytes of value, most significant first, the reverse of bigEndian; higher
// bits are dropped.
void writeBigEndian(std::string& bytes, size_t at, size_t width, uint64_t value)
{
    for (size_t i = width; i-- > 0; value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
}

// Each box between from and end (a box's children): its type, where it starts, and its size.
template <class Visit>
void forEachBox(const std::string& bytes, size_t from, size_t end, Visit visit)
{
    // A box needs its full 8-byte header before end; a shorter tail is ignored.
    while (from + kHeader <= end) {
        uint64_t size = bigEndian(bytes, from, 4);
        const std::string type = bytes.substr(from + 4, 4);
        // Size 1: the real size is the 64-bit field after the type.
        if (size == 1) {
            if (from + kLargeHeader > end) return;
            size = bigEndian(bytes, from + 8, 8);
        } else if (size == 0) {
            // Size 0: the box runs to end.
            size = end - from;
        }
        // A size below a header or past end ends the walk, so no box after a damaged one is
        // visited.
        if (size < kHeader || size > end - from) return;
        visit(type, from, static_cast<size_t>(size));
        from += static_cast<size_t>(size);
    }
}

// Where a box's contents start (after its header).
size_t contentOf(const std::string& bytes, size_t box) { return box + (bigEndian(bytes, box, 4) == 1 ? kLargeHeader : kHeader); }

// A track fragment header's flags and fields.
constexpr uint32_t kBaseDataOffset = 0x01;
constexpr uint32_t kSampleDescription = 0x02;
constexpr uint32_t kDefaultDuration = 0x08;
// A track run's.
constexpr uint32_t kDataOffset = 0x01;
constexpr uint32_t kFirstSampleFlags = 0x04;
// Per-sample fields follow in flag order: duration, size, flags, composition offset.
constexpr uint32_t kSampleDuration = 0x100;
constexpr uint32_t kSampleSize = 0x200;
constexpr uint32_t kSampleFlags = 0x400;
constexpr uint32_t kCompositionOffset = 0x800;

// The low 24 bits of a full box's version-and-flags word; the version is its first byte.
uint32_t flagsOf(const std::string& bytes, size_t content) { return static_cast<uint32_t>(bigEndian(bytes, content, 4)) & 0xFFFFFF; }

// A 32-bit field multiplied by the factor (signed where asked), where it still fits.
void scaleField(std::string& bytes, size_t at, double factor, bool isSigned)
{
    const uint64_t raw = bigEndian(bytes, at, 4);
    // Read as a two's-complement int32 when signed, so 0xFFFFFFFF is -1.
    const double value = isSigned ? static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(raw))) : static_cast<double>(raw);
    // Rounded to nearest: 3000 at factor 90 (timescale 1000 to 90000) becomes 270000.
    const double scaled = std::round(value * factor);
    // A result outside the field's range leaves the field unchanged.
    if (isSigned ? std::fabs(scaled) > INT32_MAX : scaled > UINT32_MAX) return;
    writeBigEndian(bytes, at, 4, static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFFFFFFFFu);
}

void scaleDefaultDuration(std::string& moof, size_t content, size_t end, double factor)
{
    const uint32_t flags = flagsOf(moof, content);
    // Past version/flags and the track id, the base data offset (8 bytes) and sample description
    // index (4) come before the default duration, each only where its flag is set.
    size_t at = content + 8;
    if (flags & kBaseDataOffset) at += 8;
    if (flags & kSampleDescription) at += 4;
    if ((flags & kDefaultDuration) && at + 4 <= end) scaleField(moof, at, factor, false);
}

// Each sample's duration and composition offset; the durations rounded so that their sum keeps
// to the scaled sum of the originals.
void scaleSamples(std::string& moof, size_t content, size_t end, double factor)
{
    const uint32_t flags = flagsOf(moof, content);
    // A trun of any version but 0 holds signed composition offsets.
    const bool signedOffsets = moof[content] != 0;
    if (content + 8 > end) return;
    const uint64_t count = bigEndian(moof, content + 4, 4);
    // The sample table follows the count and the optional data offset and first-sample flags.
    size_t at = content + 8 + ((flags & kDataOffset) ? 4 : 0) + ((flags & kFirstSampleFlags) ? 4 : 0);
    const size_t each = 4 * (((flags & kSampleDuration) != 0) + ((flags & kSampleSize) != 0) +
                             ((flags & kSampleFlags) != 0) + ((flags & kCompositionOffset) != 0));
    uint64_t before = 0;
    // Stops at count or at the box's end; with no per-sample fields there is nothing to scale.
    for (uint64_t sample = 0; sample < count && each > 0 && at + each <= end; ++sample, at += each) {
        size_t field = at;
        if (flags & kSampleDuration) {
            const uint64_t after = before + bigEndian(moof, field, 4);
            // Each duration is a difference of rounded running sums, so rounding errors do not add
            // up: 1001 and 1001 at factor 0.5 give 501 then 500, summing to 1001, which is 2002 ×
            // 0.5.
            const int64_t duration = std::llround(static_cast<double>(after) * factor) -
                                     std::llround(static_cast<double>(before) * factor);
            // A duration that would be negative or past int32 keeps its old value, while the
            // running sum still moves on.
            if (duration >= 0 && duration <= INT32_MAX) writeBigEndian(moof, field, 4, static_cast<uint64_t>(duration));
            before = after;
            field += 4;
        }
        if (flags & kSampleSize) field += 4;
        if (flags & kSampleFlags) field += 4;
        // Composition offsets are scaled one by one, not by running sums.
        if (flags & kCompositionOffset) scaleField(moof, field, factor, signedOffsets);
    }
}

// Each track a movie box declares: its id, its media's timescale and its handler (empty where not
// given).
template <class Visit>
void forEachTrack(const std::string& moov, Visit visit)
{
    // Only direct trak children of the movie box are visited; the movie box is taken to start at
    // byte 0.
    forEachBox(moov, contentOf(moov, 0), moov.size(), [&](const std::string& type, size_t trak, size_t trakSize) {
        if (type != "trak") return;
        uint32_t track = 0, timescale = 0;
        std::string handler;
        forEachBox(moov, contentOf(moov, trak), trak + trakSize, [&](const std::string& inner, size_t at, size_t size) {
            const size_t content = contentOf(moov, at);
            if (inner == "tkhd" && content + 24 <= at + size) {
                // The track id follows the creation and modification times, 64-bit each in version
                // 1, 32-bit otherwise.
                track = static_cast<uint32_t>(bigEndian(moov, content + (moov[content] == 1 ? 20 : 12), 4));
            } else if (inner == "mdia") {
                forEachBox(moov, content, at + size, [&](const std::string& media, size_t box, size_t boxSize) {
                    const size_t header = contentOf(moov, box);
                    // mdhd holds the timescale at the same offset as tkhd's track id; hdlr holds
                    // its handler type 8 bytes in.
                    if (media == "mdhd" && header + 24 <= box + boxSize)
                        timescale = static_cast<uint32_t>(bigEndian(moov, header + (moov[header] == 1 ? 20 : 12), 4));
                    else if (media == "hdlr" && header + 12 <= box + boxSize)
                        handler = moov.substr(header + 8, 4);
                });
            }
        });
        // A trak without a nonzero track id is skipped; timescale and handler stay 0 and empty
        // where their boxes are missing or short.
        if (track) visit(track, timescale, handler);
    });
}

}  // namespace

// Consumes one chunk; the state in head_, held_, heldSize_, passing_ and toTheEnd_ lets a box span
// any number of chunks. Each pass of the loop takes bytes for one job only: passing a box body,
// filling a held box, or reading a header.
void Mp4Boxes::feed(const uint8_t* data, size_t size, std::string* out)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    while (size > 0) {
        // Once the stream stops parsing as boxes, all that follows is copied unread.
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
            // Fills the held box only to its stated size; bytes past it belong to the next box.
            taken = static_cast<size_t>(std::min<uint64_t>(heldSize_ - held_.size(), size));
            held_.append(bytes, taken);
        } else {
            // Usually 8 header bytes; 16 once the first 8 show the large-size form.
            const size_t wanted = head_.size() >= kHeader && bigEndian(head_, 0, 4) == 1 ? kLargeHeader : kHeader;
            taken = std::min(wanted - head_.size(), size);
            head_.append(bytes, taken);
            // With 8 bytes read and size 1, this round wanted only 8; the next round asks for the
            // 64-bit size.
            if (head_.size() == kHeader && bigEndian(head_, 0, 4) == 1) {
                bytes += taken;
                size -= taken;
                continue;   // a large size follows
            }
            if (head_.size() == wanted) {
                const uint64_t stated = bigEndian(head_, 0, 4);
                const uint64_t boxSize = stated == 1 ? bigEndian(head_, 8, 8) : stated;
                const std::string type = head_.substr(4, 4);
                // Size 0 runs to the end of the stream, and a size smaller than its own header
                // (say 5) cannot be a box; either way parsing stops.
                if (stated == 0 || boxSize < head_.size()) {
                    toTheEnd_ = true;   // to the end of the stream, or not a box at all
                    out->append(head_);
                } else if ((type == "moov" || type == "moof") && boxSize <= kMostHeld) {
                    held_ = head_;
                    heldSize_ = boxSize;
                } else {
                    out->append(head_);
                    // The header is already out; passing_ counts the body still to come.
                    passing_ = boxSize - head_.size();
                }
                head_.clear();
            }
        }
        bytes += taken;
        size -= taken;
        // A completed held box goes to onMovie_ or onFragment_ by its type, and only then is
        // appended to the output and dropped.
        if (heldSize_ > 0 && held_.size() == heldSize_) {
            (held_.compare(4, 4, "moov") == 0 ? onMovie_ : onFragment_)(held_);
            out->append(held_);
            held_.clear();
            heldSize_ = 0;
        }
    }
}

// Flushes a partial header and a partial held box unparsed and without callbacks; passing_ and
// toTheEnd_ are left as they are.
void Mp4Boxes::finish(std::string* out)
{
    out->append(head_);
    out->append(held_);
    head_.clear();
    held_.clear();
    heldSize_ = 0;
}

// Track id to media timescale; tracks whose timescale is 0 or unread are left out.
std::map<uint32_t, uint32_t> Mp4Boxes::timescales(const std::string& moov)
{
    std::map<uint32_t, uint32_t> found;
    forEachTrack(moov, [&](uint32_t track, uint32_t timescale, const std::string&) {
        if (timescale) found[track] = timescale;
    });
    return found;
}

// Track id to handler type; tracks without one are left out.
std::map<uint32_t, std::string> Mp4Boxes::handlers(const std::string& moov)
{
    std::map<uint32_t, std::string> found;
    forEachTrack(moov, [&](uint32_t track, uint32_t, const std::string& handler) {
        if (!handler.empty()) found[track] = handler;
    });
    return found;
}

// Returns the contents, header removed, of the avcC or hvcC box in the first sample entry of the
// first video track that has one; empty when none.
std::string Mp4Boxes::pictureSetup(const std::string& moov)
{
    std::string setup;
    // The boxes of that type within the box at `at`, from `skip` bytes into its contents.
    auto within = [&](size_t at, size_t size, size_t skip, const char* wanted, auto visit) {
        // skip starts the walk past fixed fields; if those run past the box, nothing is visited.
        const size_t content = contentOf(moov, at) + skip;
        if (content > at + size) return;
        forEachBox(moov, content, at + size, [&](const std::string& type, size_t box, size_t boxSize) {
            if (type == wanted) visit(box, boxSize);
        });
    };
    forEachBox(moov, contentOf(moov, 0), moov.size(), [&](const std::string& type, size_t trak, size_t trakSize) {
        // Once a setup is found, later tracks are ignored.
        if (type != "trak" || !setup.empty()) return;
        within(trak, trakSize, 0, "mdia", [&](size_t mdia, size_t mdiaSize) {
            bool pictures = false;
            within(mdia, mdiaSize, 0, "hdlr", [&](size_t hdlr, size_t hdlrSize) {
                const size_t header = contentOf(moov, hdlr);
                // A track counts as video by its handler type vide.
                pictures = header + 12 <= hdlr + hdlrSize && moov.compare(header + 8, 4, "vide") == 0;
            });
            if (!pictures) return;
            within(mdia, mdiaSize, 0, "minf", [&](size_t minf, size_t minfSize) {
                within(minf, minfSize, 0, "stbl", [&](size_t stbl, size_t stblSize) {
                    // A sample description box: version, flags and its count of entries, then the entries.
                    within(stbl, stblSize, 0, "stsd", [&](size_t stsd, size_t stsdSize) {
                        // Entries start after the version/flags word and the 32-bit entry count.
                        const size_t first = contentOf(moov, stsd) + 8;
                        if (first + kHeader > stsd + stsdSize) return;
                        forEachBox(moov, first, stsd + stsdSize, [&](const std::string&, size_t entry, size_t entrySize) {
                            // Only the first entry is read, and avcC is searched before hvcC, so
                            // an entry with both yields avcC.
                            if (entry != first) return;
                            // A visual sample entry's own fields come before its boxes.
                            for (const char* kind : {"avcC", "hvcC"})
                                within(entry, entrySize, kVisualEntryFields, kind, [&](size_t box, size_t boxSize) {
                                    const size_t content = contentOf(moov, box);
                                    if (setup.empty() && content <= box + boxSize)
                                        setup = moov.substr(content, box + boxSize - content);
                                });
                        });
                    });
                });
            });
        });
    });
    return setup;
}

// Sets each track's mdhd timescale to timescaleFor(track) and scales its duration, edit list media
// times and mvex default sample duration by wanted over own: own 1000 and wanted 90000 give factor
// 90.
void Mp4Boxes::retimeMovie(std::string& moov, const std::function<uint32_t(uint32_t track)>& timescaleFor)
{
    std::map<uint32_t, double> factors;
    forEachBox(moov, contentOf(moov, 0), moov.size(), [&](const std::string& type, size_t trak, size_t trakSize) {
        if (type != "trak") return;
        uint32_t track = 0;
        double factor = 1;
        forEachBox(moov, contentOf(moov, trak), trak + trakSize, [&](const std::string& inner, size_t at, size_t size) {
            const size_t content = contentOf(moov, at);
            if (inner == "tkhd" && content + 24 <= at + size) {
                track = static_cast<uint32_t>(bigEndian(moov, content + (moov[content] == 1 ? 20 : 12), 4));
            } else if (inner == "mdia" && track != 0) {
                forEachBox(moov, content, at + size, [&](const std::string& media, size_t box, size_t boxSize) {
                    const size_t header = contentOf(moov, box);
                    if (media != "mdhd" || header + 24 > box + boxSize) return;
                    const bool wide = moov[header] == 1;
                    const size_t timescaleAt = header + (wide ? 20 : 12);
                    const uint32_t own = static_cast<uint32_t>(bigEndian(moov, timescaleAt, 4));
                    const uint32_t wanted = timescaleFor(track);
                    // Nothing changes when either timescale is 0, they match, or the box is too
                    // short for the duration field.
                    if (own == 0 || wanted == 0 || wanted == own || timescaleAt + 4 + (wide ? 8 : 4) > box + boxSize) return;
                    factor = static_cast<double>(wanted) / own;
                    writeBigEndian(moov, timescaleAt, 4, wanted);
                    const size_t durationAt = timescaleAt + 4;
                    const double duration = static_cast<double>(bigEndian(moov, durationAt, wide ? 8 : 4)) * factor;
                    // A 32-bit duration whose scaled value passes 32 bits keeps its old value,
                    // though the timescale is already rewritten.
                    if (wide || duration <= UINT32_MAX) writeBigEndian(moov, durationAt, wide ? 8 : 4, static_cast<uint64_t>(std::llround(duration)));
                });
            }
        });
        // Unscaled tracks get no factor, so their edit list and trex default stay as they are.
        if (factor == 1) return;
        factors[track] = factor;
        // The edit list's media times (all but an empty edit's -1) are in the media's timescale.
        forEachBox(moov, contentOf(moov, trak), trak + trakSize, [&](const std::string& inner, size_t at, size_t size) {
            if (inner != "edts") return;
            forEachBox(moov, contentOf(moov, at), at + size, [&](const std::string& edit, size_t elst, size_t elstSize) {
                const size_t content = contentOf(moov, elst);
                if (edit != "elst" || content + 8 > elst + elstSize) return;
                const bool wide = moov[content] == 1;
                // Each entry holds segment duration, media time and rate: 20 bytes in version 1,
                // 12 otherwise; only the media time is rescaled, the segment duration being in the
                // movie's timescale.
                const size_t each = wide ? 20 : 12;
                const uint64_t count = bigEndian(moov, content + 4, 4);
                size_t entry = content + 8;
                for (uint64_t i = 0; i < count && entry + each <= elst + elstSize; ++i, entry += each) {
                    const size_t mediaTime = entry + (wide ? 8 : 4);
                    if (wide) {
                        const int64_t time = static_cast<int64_t>(bigEndian(moov, mediaTime, 8));
                        if (time >= 0) writeBigEndian(moov, mediaTime, 8, static_cast<uint64_t>(std::llround(static_cast<double>(time) * factor)));
                    } else if (static_cast<int32_t>(static_cast<uint32_t>(bigEndian(moov, mediaTime, 4))) >= 0) {
                        scaleField(moov, mediaTime, factor, true);
                    }
                }
            });
        });
    });
    // Each trex under mvex holds a track's default sample duration 12 bytes in, after the track id
    // and default description index.
    forEachBox(moov, contentOf(moov, 0), moov.size(), [&](const std::string& type, size_t mvex, size_t mvexSize) {
        if (type != "mvex") return;
        forEachBox(moov, contentOf(moov, mvex), mvex + mvexSize, [&](const std::string& inner, size_t trex, size_t size) {
            const size_t content = contentOf(moov, trex);
            if (inner != "trex" || content + 16 > trex + size) return;
            auto factor = factors.find(static_cast<uint32_t>(bigEndian(moov, content + 4, 4)));
            if (factor != factors.end()) scaleField(moov, content + 12, factor->second, false);
        });
    });
}

// Rewrites one fragment box in place: each traf's base decode time becomes move(track, time), and
// where scale(track) is not 1 its default duration, sample durations and composition offsets are
// scaled.
void Mp4Boxes::retime(std::string& moof, const Move& move, const Scale& scale)
{
    forEachBox(moof, contentOf(moof, 0), moof.size(), [&](const std::string& type, size_t traf, size_t trafSize) {
        if (type != "traf") return;
        uint32_t track = 0;
        double factor = 1;
        forEachBox(moof, contentOf(moof, traf), traf + trafSize, [&](const std::string& inner, size_t at, size_t size) {
            const size_t content = contentOf(moof, at);
            // tfhd must come before tfdt and trun in the traf, since the track id and factor set
            // here govern both.
            if (inner == "tfhd" && content + 8 <= at + size) {
                track = static_cast<uint32_t>(bigEndian(moof, content + 4, 4));
                // An empty scale leaves every factor 1.
                factor = scale ? scale(track) : 1;
                if (factor != 1) scaleDefaultDuration(moof, content, at + size, factor);
            } else if (inner == "tfdt" && track != 0) {
                // tfdt version 1 holds a 64-bit decode time, otherwise 32-bit.
                const size_t width = moof[content] == 1 ? 8 : 4;
                if (content + 4 + width > at + size) return;
                const uint64_t moved = move(track, bigEndian(moof, content + 4, width));
                // A 32-bit time whose moved value passes 32 bits keeps its old value.
                if (width == 8 || moved <= 0xFFFFFFFFu) writeBigEndian(moof, content + 4, width, moved);
            } else if (inner == "trun" && factor != 1) {
                scaleSamples(moof, content, at + size, factor);
            }
        });
    });
}

}  // namespace platform
