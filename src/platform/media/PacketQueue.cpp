#include "platform/media/PacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace platform {

void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }

namespace {

size_t bytesOf(const PacketQueue::Entry& entry) { return entry.packet ? static_cast<size_t>(entry.packet->size) : 0; }

}  // namespace

bool PacketQueue::put(Entry entry)
{
    std::lock_guard lock(mutex_);
    if (entry.serial != serial_) return false;
    duration_ += entry.duration;
    bytes_ += bytesOf(entry);
    entries_.push_back(std::move(entry));
    return true;
}

bool PacketQueue::take(Entry* entry)
{
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return false;
    *entry = std::move(entries_.front());
    entries_.pop_front();
    bytes_ -= bytesOf(*entry);
    // Sums of seconds do not come back to 0 exactly: an empty queue holds nothing.
    duration_ = entries_.empty() ? 0 : duration_ - entry->duration;
    return true;
}

void PacketQueue::flush(int serial)
{
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
        serial_ = serial;
        duration_ = 0;
        bytes_ = 0;
    }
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
