#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

struct AVPacket;

namespace platform {

struct PacketDeleter {
    void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Compressed packets between a pane's reading side and its decoding side, in the order read,
// with markers that tell the decoding side where a seek or the input's end falls. Every entry
// carries the serial of the seek it was read after; one of an older serial than the queue's
// is dropped as it comes, so a seek needs one emptying only. The network buffer is counted
// here in seconds, so a stalled read leaves the decoding side what was read before it.
// Taking costs the same however many packets of a stream passed over wait (each stream keeps
// its own line between markers). Safe from any thread.
class PacketQueue {
public:
    enum class Kind {
        Packet,
        // Reading starts again elsewhere: the decoders forget what they hold and drop what
        // ends at or before dropUpTo (what was already delivered).
        Restart,
        // Reading goes on after a failed read: the decoders give back what they still hold,
        // then start again, dropping what they delivered already.
        Resume,
        // The input has ended: the decoders give back what they still hold.
        End,
        // Reading stopped for now (a failed read): what is decoded so far is all there is.
        Pause,
    };
    // The stream a packet is of: the decoding side may take one stream's packets past the
    // other's, which wait in the queue (never past a marker).
    enum class Stream { Other, Pictures, Sound };
    struct Entry {
        Kind kind = Kind::Packet;
        Stream stream = Stream::Other;
        PacketPtr packet;
        int serial = 0;
        // Seconds of the stream that counts (0 for a packet of one that does not).
        double duration = 0;
        double dropUpTo = -1e300;
    };

    // False (and the entry dropped) when it belongs to an older seek.
    bool put(Entry entry);
    // The first entry; false when there is none.
    bool take(Entry* entry);
    // The first entry that is not a packet of the passed-over stream (Other: none is), unless a
    // marker comes before it; false when there is none.
    bool take(Entry* entry, Stream passedOver);
    bool canTake(Stream passedOver) const;
    // The packets of that stream queued.
    size_t packetsOf(Stream stream) const;
    // The input's end is queued with nothing but sound packets before it.
    bool soundAloneBeforeEnd() const;
    // Empties the queue and takes the serial of the seek now under way.
    void flush(int serial);
    int serial() const;
    bool empty() const;
    size_t size() const;
    // The counted seconds queued, and the packets' bytes.
    double duration() const;
    size_t bytes() const;
    // The counted seconds queued and those of the packet last taken, until the taker has filed
    // what it made of it: read at once, so that a packet on its way to the frame lists is never
    // counted in neither place.
    double durationWithTaken() const;
    // What the packet last taken made is filed (or it made nothing): its seconds count no more.
    void takenFiled();

private:
    static constexpr size_t kStreams = 3;
    // The packets read between two markers, a line a stream (each numbered in the order read),
    // and the marker that ends them once it is read.
    struct Stretch {
        std::deque<std::pair<unsigned long long, Entry>> lines[kStreams];
        bool ended = false;
        Entry marker;
        bool holdsPackets() const { return !lines[0].empty() || !lines[1].empty() || !lines[2].empty(); }
    };

    mutable std::mutex mutex_;
    std::deque<Stretch> stretches_;
    unsigned long long nextNumber_ = 0;
    int serial_ = 0;
    double duration_ = 0;
    double taken_ = 0;
    size_t bytes_ = 0;
    size_t packetsOf_[kStreams] = {};
    size_t markers_ = 0;

    // The line of the first stretch whose packet comes first, passing over that stream's (Other:
    // none); kStreams when it holds none to take.
    size_t firstLine(Stream passedOver) const;
    bool markerFirst() const;
    size_t held() const;
};

}  // namespace platform
