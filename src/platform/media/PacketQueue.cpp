/*
 * Keeps a mutex-guarded queue of packet and marker entries with running totals of seconds, bytes
 * and per-stream packet counts. Entries are appended by put and removed by take from the front,
 * optionally stepping over one stream's packets but never past a marker; flush empties everything
 * and sets the serial that put requires, so entries stamped before a flush are refused.
 */
#include "platform/media/PacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace platform {

void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }

namespace {

size_t bytesOf(const PacketQueue::Entry& entry) { return entry.packet ? static_cast<size_t>(entry.packet->size) : 0; }

size_t streamIndex(PacketQueue::Stream stream) { return static_cast<size_t>(stream); }

bool isPacketOf(const PacketQueue::Entry& entry, PacketQueue::Stream stream)
{
    return entry.kind == PacketQueue::Kind::Packet && entry.stream == stream;
}

}  // namespace

bool PacketQueue::put(Entry entry)
{
    std::lock_guard lock(mutex_);
    // An entry stamped with another serial belongs before the last flush: it is refused and
    // destroyed with the argument.
    if (entry.serial != serial_) return false;
    duration_ += entry.duration;
    bytes_ += bytesOf(entry);
    if (entry.kind == Kind::Packet) ++packetsOf_[streamIndex(entry.stream)];
    else ++markers_;
    entries_.push_back(std::move(entry));
    return true;
}

// Stream::Other means no stream's packets are stepped over.
bool PacketQueue::take(Entry* entry) { return take(entry, Stream::Other); }

// The index of the entry take would remove, or entries_.size() if none. A marker is takeable only
// at the front, so one lying behind skipped packets ends the search: with [sound packet, End] and
// sound passed over the result is size(), while [End] alone gives 0.
size_t PacketQueue::firstTakeable(Stream passedOver) const
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& next = entries_[i];
        if (passedOver != Stream::Other && isPacketOf(next, passedOver)) continue;
        if (next.kind != Kind::Packet && i > 0) break;
        return i;
    }
    return entries_.size();
}

bool PacketQueue::take(Entry* entry, Stream passedOver)
{
    std::lock_guard lock(mutex_);
    const size_t at = firstTakeable(passedOver);
    if (at == entries_.size()) return false;
    *entry = std::move(entries_[at]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    bytes_ -= bytesOf(*entry);
    if (entry->kind == Kind::Packet) --packetsOf_[streamIndex(entry->stream)];
    else --markers_;
    // Sums of seconds do not come back to 0 exactly: an empty queue holds nothing.
    duration_ = entries_.empty() ? 0 : duration_ - entry->duration;
    return true;
}

bool PacketQueue::canTake(Stream passedOver) const
{
    std::lock_guard lock(mutex_);
    return firstTakeable(passedOver) < entries_.size();
}

size_t PacketQueue::packetsOf(Stream stream) const
{
    std::lock_guard lock(mutex_);
    return packetsOf_[streamIndex(stream)];
}

void PacketQueue::flush(int serial)
{
    // Entries are moved out under the lock and freed only after it is released, when dropped goes
    // out of scope.
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
        serial_ = serial;
        duration_ = 0;
        bytes_ = 0;
        for (size_t& count : packetsOf_) count = 0;
        markers_ = 0;
    }
}

bool PacketQueue::soundAloneBeforeEnd() const
{
    std::lock_guard lock(mutex_);
    // markers_ == 1 is tested first, so back() is never reached on an empty queue; true when that
    // marker is the final End and no Pictures or Other packets remain.
    return markers_ == 1 && entries_.back().kind == Kind::End && packetsOf_[streamIndex(Stream::Pictures)] == 0 &&
           packetsOf_[streamIndex(Stream::Other)] == 0;
}

int PacketQueue::serial() const
{
    std::lock_guard lock(mutex_);
    return serial_;
}

bool PacketQueue::empty() const
{
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

size_t PacketQueue::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

double PacketQueue::duration() const
{
    std::lock_guard lock(mutex_);
    return duration_;
}

size_t PacketQueue::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace platform
