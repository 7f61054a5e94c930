#include "platform/media/player/HlsSegments.h"

#include "platform/media/player/HlsLines.h"
#include "platform/media/player/HlsRestarts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// The address in a tag's URI="..." attribute; empty without one.
std::string uriAttribute(const std::string& line)
{
    const size_t at = line.find("URI=\"");
    if (at == std::string::npos) return {};
    const size_t end = line.find('"', at + 5);
    return end == std::string::npos ? std::string() : line.substr(at + 5, end - at - 5);
}

// An address the playlist of ours can name whatever its own address: a local path as a file's.
std::string whole(std::string address)
{
    return address.find("://") == std::string::npos && address.rfind("file:", 0) != 0 ? "file:" + address : address;
}

}  // namespace

bool HlsSegments::read(const std::string& text, const std::string& address)
{
    using hls::startsWith;
    clear();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || !startsWith(hls::trimmed(line), "#EXTM3U")) return false;
    std::vector<Segment> found;
    Segment next;
    double elapsed = 0, target = 0;
    bool finished = false;
    while (std::getline(lines, line)) {
        line = hls::trimmed(line);
        if (line.empty()) continue;
        if (startsWith(line, "#EXTINF:")) {
            next.duration = std::max(0.0, std::atof(line.c_str() + 8));
        } else if (startsWith(line, "#EXT-X-TARGETDURATION:")) {
            target = std::atof(line.c_str() + 22);
        } else if (startsWith(line, "#EXT-X-MAP")) {
            next.map = whole(HlsRestarts::resolve(uriAttribute(line), address));
        } else if (startsWith(line, "#EXT-X-DISCONTINUITY") && !startsWith(line, "#EXT-X-DISCONTINUITY-")) {
            next.restart = true;
        } else if (startsWith(line, "#EXT-X-ENDLIST")) {
            finished = true;
        } else if (startsWith(line, "#EXT-X-BYTERANGE") ||
                   (startsWith(line, "#EXT-X-KEY") && line.find("METHOD=NONE") == std::string::npos)) {
            return false;
        } else if (line[0] != '#') {
            if (next.map.empty()) return false;
            next.uri = whole(HlsRestarts::resolve(line, address));
            next.start = elapsed;
            elapsed += next.duration;
            found.push_back(next);
            // The init section holds on for the segments after it; the rest is the segment's own.
            next = Segment{{}, next.map};
        }
    }
    if (!finished || found.empty()) return false;
    segments_ = std::move(found);
    targetDuration_ = target;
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
