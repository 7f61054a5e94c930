#include "platform/media/player/HlsSegments.h"

#include "platform/media/player/HlsPlaylist.h"

#include <algorithm>
#include <cstdio>
#include <memory>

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

// An init section is read with the key in force where its tag stands, and without an IV with
// the number of the segment after the tag in the lesson's playlist, which a seek's playlist,
// starting elsewhere, numbers otherwise: its IV is written out.
std::string mapKeyLine(const HlsPlaylist::Map& map)
{
    if (!map.key || map.key->method == "NONE") return {};
    HlsPlaylist::Key key = *map.key;
    if (key.iv.empty()) {
        char iv[40];
        std::snprintf(iv, sizeof iv, "0x%032llx", static_cast<unsigned long long>(map.sequence));
        key.iv = iv;
    }
    return keyLine(key);
}

bool takenKey(const std::shared_ptr<const HlsPlaylist::Key>& key)
{
    return !key || key->method == "NONE" || (key->method == "AES-128" && !key->uri.empty());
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
        if (!each.map || each.map->uri.empty() || !takenKey(each.key) || !takenKey(each.map->key)) return false;
        Segment segment{whole(each.uri), mapLine(*each.map), mapKeyLine(*each.map), "", "", elapsed, each.duration,
                        each.restart};
        if (each.key && each.key->method != "NONE") segment.key = keyLine(*each.key);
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
    // The key in force: an init section's tag takes the one before it.
    std::string map, mapKey, key;
    auto keyInForce = [&](const std::string& line) {
        if (line != key) text += line.empty() ? "#EXT-X-KEY:METHOD=NONE\n" : line;
        key = line;
    };
    for (size_t s = segment; s < segments_.size(); ++s) {
        const Segment& each = segments_[s];
        if (s > segment && each.restart) text += "#EXT-X-DISCONTINUITY\n";
        if (each.map != map || each.mapKey != mapKey) {
            keyInForce(each.mapKey);
            text += each.map;
        }
        keyInForce(each.key);
        map = each.map;
        mapKey = each.mapKey;
        std::snprintf(number, sizeof number, "#EXTINF:%.6f,\n", each.duration);
        text += number + each.range + each.uri + "\n";
    }
    return text + "#EXT-X-ENDLIST\n";
}

}  // namespace platform
