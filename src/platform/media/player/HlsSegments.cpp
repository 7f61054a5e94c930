#include "platform/media/player/HlsSegments.h"

#include "platform/media/player/HlsPlaylist.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// An address the playlist of ours can name whatever its own address: a local path as a file's.
std::string whole(std::string address)
{
    return address.find("://") == std::string::npos && address.rfind("file:", 0) != 0 ? "file:" + address : address;
}

std::string rangeText(const HlsPlaylist::Range& range)
{
    return std::to_string(range.length) + "@" + std::to_string(range.offset);
}

std::string mapLine(const HlsPlaylist::Map& map)
{
    std::string line = "#EXT-X-MAP:URI=\"" + whole(map.uri) + "\"";
    if (map.range) line += ",BYTERANGE=\"" + rangeText(*map.range) + "\"";
    return line + "\n";
}

// Without an IV the key's IV is the segment's sequence number, which our playlist keeps.
std::string keyLine(const HlsPlaylist::Key& key)
{
    std::string line = "#EXT-X-KEY:METHOD=" + key.method + ",URI=\"" + whole(key.uri) + "\"";
    if (!key.iv.empty()) line += ",IV=" + key.iv;
    return line + "\n";
}

}  // namespace

bool HlsSegments::read(const std::string& text, const std::string& address)
{
    clear();
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    if (!playlist.headed || !playlist.finished || playlist.segments.empty()) return false;
    std::vector<Segment> found;
    double elapsed = 0;
    for (const HlsPlaylist::Segment& each : playlist.segments) {
        if (!each.map || each.map->uri.empty()) return false;
        Segment segment{whole(each.uri), mapLine(*each.map), "", "", elapsed, each.duration, each.restart};
        if (each.key && each.key->method != "NONE") {
            if (each.key->method != "AES-128" || each.key->uri.empty()) return false;
            segment.key = keyLine(*each.key);
        }
        if (each.range) segment.range = "#EXT-X-BYTERANGE:" + rangeText(*each.range) + "\n";
        found.push_back(std::move(segment));
        elapsed += each.duration;
    }
    segments_ = std::move(found);
    targetDuration_ = playlist.targetDuration;
    firstSequence_ = playlist.firstSequence;
    return true;
}

size_t HlsSegments::segmentAt(double seconds) const
{
    size_t s = 0;
    while (s + 1 < segments_.size() && seconds >= segments_[s + 1].start) ++s;
    return s;
}

double HlsSegments::startOf(size_t segment) const
{
    return segment < segments_.size() ? segments_[segment].start : 0;
}

std::string HlsSegments::playlistFrom(size_t segment) const
{
    std::string text = "#EXTM3U\n#EXT-X-VERSION:7\n";
    char number[64];
    std::snprintf(number, sizeof number, "#EXT-X-TARGETDURATION:%.0f\n", std::max(1.0, targetDuration_));
    text += number;
    text += "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(firstSequence_ + static_cast<int64_t>(segment)) +
            "\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    std::string map, key;
    for (size_t s = segment; s < segments_.size(); ++s) {
        const Segment& each = segments_[s];
        if (s > segment && each.restart) text += "#EXT-X-DISCONTINUITY\n";
        if (each.map != map) text += each.map;
        if (each.key != key) text += each.key.empty() ? "#EXT-X-KEY:METHOD=NONE\n" : each.key;
        map = each.map;
        key = each.key;
        std::snprintf(number, sizeof number, "#EXTINF:%.6f,\n", each.duration);
        text += number + each.range + each.uri + "\n";
    }
    return text + "#EXT-X-ENDLIST\n";
}

}  // namespace platform
