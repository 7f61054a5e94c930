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

}  // namespace

bool HlsSegments::read(const std::string& text, const std::string& address)
{
    clear();
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    if (!playlist.headed || !playlist.finished || playlist.segments.empty()) return false;
    std::vector<Segment> found;
    double elapsed = 0;
    for (const HlsPlaylist::Segment& each : playlist.segments) {
        // Ranges of a file and encrypted segments are not read here.
        const bool encrypted = each.key && each.key->method != "NONE";
        if (!each.map || each.map->uri.empty() || each.map->range || each.range || encrypted) return false;
        found.push_back(Segment{whole(each.uri), whole(each.map->uri), elapsed, each.duration, each.restart});
        elapsed += each.duration;
    }
    segments_ = std::move(found);
    targetDuration_ = playlist.targetDuration;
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
    text += "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(segment) + "\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    std::string map;
    for (size_t s = segment; s < segments_.size(); ++s) {
        const Segment& each = segments_[s];
        if (s > segment && each.restart) text += "#EXT-X-DISCONTINUITY\n";
        if (each.map != map) text += "#EXT-X-MAP:URI=\"" + each.map + "\"\n";
        map = each.map;
        std::snprintf(number, sizeof number, "#EXTINF:%.6f,\n", each.duration);
        text += number;
        text += each.uri + "\n";
    }
    return text + "#EXT-X-ENDLIST\n";
}

}  // namespace platform
