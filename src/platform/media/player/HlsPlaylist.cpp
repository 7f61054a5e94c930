#include "platform/media/player/HlsPlaylist.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// A playlist's line without the spaces (and the carriage return) around it.
std::string trimmed(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t from = 0;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
    return line.substr(from);
}

// The line is this tag, alone or with its value after a colon (so #EXT-X-DISCONTINUITY is not
// #EXT-X-DISCONTINUITY-SEQUENCE); *value is what follows the colon.
bool isTag(const std::string& line, const char* tag, std::string* value = nullptr)
{
    const std::string_view name(tag);
    if (line.compare(0, name.size(), name) != 0) return false;
    if (line.size() == name.size()) {
        if (value) value->clear();
        return true;
    }
    if (line[name.size()] != ':') return false;
    if (value) *value = line.substr(name.size() + 1);
    return true;
}

// An attribute of a tag's list (NAME=value,NAME="quoted, value",...), its quotes taken off; none
// when the list does not name it.
std::optional<std::string> attribute(const std::string& list, const std::string& name)
{
    size_t at = 0;
    while (at < list.size()) {
        const size_t equals = list.find('=', at);
        if (equals == std::string::npos) return std::nullopt;
        const std::string key = trimmed(list.substr(at, equals - at));
        std::string value;
        size_t end = equals + 1;
        if (end < list.size() && list[end] == '"') {
            const size_t close = list.find('"', end + 1);
            if (close == std::string::npos) return std::nullopt;
            value = list.substr(end + 1, close - end - 1);
            end = list.find(',', close + 1);
        } else {
            end = list.find(',', end);
            value = trimmed(list.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1));
        }
        if (key == name) return value;
        if (end == std::string::npos) return std::nullopt;
        at = end + 1;
    }
    return std::nullopt;
}

int64_t number(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : 0;
}

// LENGTH[@OFFSET]; *follows: the text gives no offset (it is left 0).
HlsPlaylist::Range range(const std::string& text, bool* follows)
{
    const size_t at = text.find('@');
    HlsPlaylist::Range read;
    read.length = number(std::string_view(text).substr(0, at));
    if (at != std::string::npos) read.offset = number(std::string_view(text).substr(at + 1));
    *follows = at == std::string::npos;
    return read;
}

// What the lines read so far leave in force for the next segment or variant.
struct Pending {
    HlsPlaylist::Segment segment;
    bool rangeFollows = false;   // its byte range gives no offset
    bool variant = false;
};

HlsPlaylist::Map mapOf(const std::string& attributes, const std::string& address)
{
    HlsPlaylist::Map map;
    if (auto uri = attribute(attributes, "URI")) map.uri = HlsPlaylist::resolve(*uri, address);
    bool follows = false;   // an init section's range without an offset starts the file
    if (auto bytes = attribute(attributes, "BYTERANGE")) map.range = range(*bytes, &follows);
    return map;
}

HlsPlaylist::Key keyOf(const std::string& attributes, const std::string& address)
{
    HlsPlaylist::Key key;
    key.method = attribute(attributes, "METHOD").value_or("");
    if (auto uri = attribute(attributes, "URI")) key.uri = HlsPlaylist::resolve(*uri, address);
    key.iv = attribute(attributes, "IV").value_or("");
    return key;
}

// A tag's line: what it sets for the segment after it or for the whole playlist. False for a
// line that is no tag read here.
bool readTag(const std::string& line, const std::string& address, Pending* next, HlsPlaylist* playlist)
{
    std::string value;
    if (isTag(line, "#EXTINF", &value)) {
        next->segment.duration = std::max(0.0, std::atof(value.c_str()));
    } else if (isTag(line, "#EXT-X-TARGETDURATION", &value)) {
        playlist->targetDuration = std::atof(value.c_str());
    } else if (isTag(line, "#EXT-X-MEDIA-SEQUENCE", &value)) {
        playlist->firstSequence = number(value);
    } else if (isTag(line, "#EXT-X-DISCONTINUITY")) {
        next->segment.restart = true;
    } else if (isTag(line, "#EXT-X-ENDLIST")) {
        playlist->finished = true;
    } else if (isTag(line, "#EXT-X-BYTERANGE", &value)) {
        next->segment.range = range(value, &next->rangeFollows);
    } else if (isTag(line, "#EXT-X-MAP", &value)) {
        HlsPlaylist::Map map = mapOf(value, address);
        map.key = next->segment.key;
        map.sequence = playlist->firstSequence + static_cast<int64_t>(playlist->segments.size());
        next->segment.map = std::make_shared<const HlsPlaylist::Map>(std::move(map));
        next->segment.mapListed = true;
    } else if (isTag(line, "#EXT-X-KEY", &value)) {
        next->segment.key = std::make_shared<const HlsPlaylist::Key>(keyOf(value, address));
    } else if (isTag(line, "#EXT-X-STREAM-INF")) {
        ++playlist->variantTags;
        next->variant = true;
    } else {
        return false;
    }
    return true;
}

// A segment's address line: the segment, with what the lines before it set.
void addSegment(const std::string& line, const std::string& address, Pending* next, HlsPlaylist* playlist)
{
    HlsPlaylist::Segment& segment = next->segment;
    segment.uri = HlsPlaylist::resolve(line, address);
    if (segment.range && next->rangeFollows) {
        // A range without an offset goes on from the segment before, of the same file.
        const HlsPlaylist::Segment* before = playlist->segments.empty() ? nullptr : &playlist->segments.back();
        if (before && before->range && before->uri == segment.uri)
            segment.range->offset = before->range->offset + before->range->length;
    }
    playlist->segments.push_back(segment);
    // The init section and the key hold on for the segments after it; the rest is its own.
    HlsPlaylist::Segment after;
    after.map = segment.map;
    after.key = segment.key;
    *next = Pending{std::move(after)};
}

}  // namespace

HlsPlaylist HlsPlaylist::read(const std::string& text, const std::string& address)
{
    HlsPlaylist playlist;
    std::istringstream lines(text);
    std::string line;
    Pending next;
    for (bool first = true; std::getline(lines, line); first = false) {
        line = trimmed(line);
        if (first && line.rfind("#EXTM3U", 0) == 0) playlist.headed = true;
        if (line.empty() || readTag(line, address, &next, &playlist) || line[0] == '#') continue;
        if (next.variant) {
            playlist.variants.push_back(resolve(line, address));
            next.variant = false;
        } else {
            addSegment(line, address, &next, &playlist);
        }
    }
    return playlist;
}

// A segment's or variant's address as the HLS reader makes it from the playlist's.
std::string HlsPlaylist::resolve(const std::string& uri, const std::string& base)
{
    if (uri.find("://") != std::string::npos) return uri;
    const std::string path = base.substr(0, base.find_first_of("?#"));
    if (!uri.empty() && uri[0] == '/') {
        const size_t scheme = path.find("://");
        const size_t host = scheme == std::string::npos ? std::string::npos : path.find('/', scheme + 3);
        return (host == std::string::npos ? (scheme == std::string::npos ? std::string() : path) : path.substr(0, host)) +
               uri;
    }
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + uri;
}

}  // namespace platform
