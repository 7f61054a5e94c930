/*
 * Each marker closes a stretch, and the packets read before it wait in that stretch in one line
 * per stream. take looks only at the front stretch. It picks the packet read earliest, skipping
 * the passed-over stream's line, and hands out the stretch's marker only once every line is empty.
 * put, take and flush keep the counters (seconds, bytes, packets per stream, markers) in step with
 * the stretches under one mutex, so the getters can read them without walking the deques.
 */
#include "platform/media/player/PacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace platform {

void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }

namespace {

size_t bytesOf(const PacketQueue::Entry& entry) { return entry.packet ? static_cast<size_t>(entry.packet->size) : 0; }

size_t streamIndex(PacketQueue::Stream stream) { return static_cast<size_t>(stream); }

}  // namespace

bool PacketQueue::put(Entry entry)
{
    std::lock_guard lock(mutex_);
    // The entry was taken by value, so a dropped one's packet is freed when this returns.
    if (entry.serial != serial_) return false;
    duration_ += entry.duration;
    bytes_ += bytesOf(entry);
    // Packets read after a marker open a new stretch, so none can be taken before that marker.
    if (stretches_.empty() || stretches_.back().ended) stretches_.emplace_back();
    Stretch& last = stretches_.back();
    if (entry.kind == Kind::Packet) {
        ++packetsOf_[streamIndex(entry.stream)];
        // The number is shared by all lines, so comparing the fronts of the lines gives the order
        // in which they were read.
        last.lines[streamIndex(entry.stream)].emplace_back(nextNumber_++, std::move(entry));
    } else {
        ++markers_;
        last.marker = std::move(entry);
        last.ended = true;
    }
    return true;
}

bool PacketQueue::take(Entry* entry) { return take(entry, Stream::Other); }

size_t PacketQueue::firstLine(Stream passedOver) const
{
    size_t first = kStreams;
    if (stretches_.empty()) return first;
    const Stretch& front = stretches_.front();
    for (size_t line = 0; line < kStreams; ++line) {
        if (passedOver != Stream::Other && line == streamIndex(passedOver)) continue;
        if (front.lines[line].empty()) continue;
        // Example: the Pictures front is numbered 5 and the Sound front 3, so Sound is taken. With
        // Sound passed over, Pictures is taken.
        if (first == kStreams || front.lines[line].front().first < front.lines[first].front().first) first = line;
    }
    return first;
}

// A marker is taken only when nothing was read before it.
bool PacketQueue::markerFirst() const
{
    // A stretch stays at the front until its marker is taken, so a marker can never overtake
    // packets read before it.
    return !stretches_.empty() && stretches_.front().ended && !stretches_.front().holdsPackets();
}

bool PacketQueue::take(Entry* entry, Stream passedOver)
{
    std::lock_guard lock(mutex_);
    const size_t line = firstLine(passedOver);
    if (line < kStreams) {
        auto& packets = stretches_.front().lines[line];
        *entry = std::move(packets.front().second);
        packets.pop_front();
        --packetsOf_[line];
    } else if (markerFirst()) {
        *entry = std::move(stretches_.front().marker);
        stretches_.pop_front();
        --markers_;
    } else {
        return false;
    }
    bytes_ -= bytesOf(*entry);
    // Sums of seconds do not come back to 0 exactly: an empty queue holds nothing.
    duration_ = held() == 0 ? 0 : duration_ - entry->duration;
    // These seconds go on counting in durationWithTaken until takenFiled clears them.
    taken_ = entry->duration;
    return true;
}

bool PacketQueue::canTake(Stream passedOver) const
{
    std::lock_guard lock(mutex_);
    return firstLine(passedOver) < kStreams || markerFirst();
}

size_t PacketQueue::packetsOf(Stream stream) const
{
    std::lock_guard lock(mutex_);
    return packetsOf_[streamIndex(stream)];
}

void PacketQueue::flush(int serial)
{
    // The old stretches are swapped out under the lock and freed when this returns, after the
    // mutex is released.
    std::deque<Stretch> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(stretches_);
        serial_ = serial;
        duration_ = 0;
        taken_ = 0;
        bytes_ = 0;
        for (size_t& count : packetsOf_) count = 0;
        markers_ = 0;
    }
}

bool PacketQueue::soundAloneBeforeEnd() const
{
    std::lock_guard lock(mutex_);
    // With a single marker that ends the last stretch, only one stretch exists, and its only
    // packets are sound.
    return markers_ == 1 && stretches_.back().ended && stretches_.back().marker.kind == Kind::End &&
           packetsOf_[streamIndex(Stream::Pictures)] == 0 && packetsOf_[streamIndex(Stream::Other)] == 0;
}

int PacketQueue::serial() const
{
    std::lock_guard lock(mutex_);
    return serial_;
}

bool PacketQueue::empty() const { return size() == 0; }

size_t PacketQueue::size() const
{
    std::lock_guard lock(mutex_);
    return held();
}

size_t PacketQueue::held() const { return packetsOf_[0] + packetsOf_[1] + packetsOf_[2] + markers_; }

double PacketQueue::duration() const
{
    std::lock_guard lock(mutex_);
    return duration_;
}

double PacketQueue::durationWithTaken() const
{
    std::lock_guard lock(mutex_);
    return duration_ + taken_;
}

void PacketQueue::takenFiled()
{
    std::lock_guard lock(mutex_);
    taken_ = 0;
}

size_t PacketQueue::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace platform
