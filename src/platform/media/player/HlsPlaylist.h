#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// An HLS playlist's lines as the player reads them, one reader for every use: a master playlist's
// variants, a media playlist's segments with what each is read with (its init section, its byte
// range of a file, its key), every address made whole against the playlist's own.
class HlsPlaylist {
public:
    // Bytes of a file: LENGTH@OFFSET. A length that does not read as a number reads as 0.
    struct Range {
        int64_t length = 0;
        int64_t offset = 0;
    };
    struct Key {
        std::string method = "NONE";
        std::string uri;
        std::string iv;   // as written ("0x..."); empty when the tag gives none
    };
    struct Map {
        std::string uri;   // empty when the tag names none
        std::optional<Range> range;
        // The key in force where the tag stands (none before the first), which the init section
        // is read with, and the number of the segment after the tag (the IV where the key gives none).
        std::shared_ptr<const Key> key;
        int64_t sequence = 0;
    };
    struct Segment {
        std::string uri;
        double duration = 0;   // its #EXTINF, never below 0
        bool restart = false;   // a discontinuity before it
        std::optional<Range> range;
        // The init section and the key in force (none before the first); shared by the segments
        // they hold for, so a long playlist holds one of each.
        std::shared_ptr<const Map> map;
        bool mapListed = false;   // an #EXT-X-MAP line came since the segment before
        std::shared_ptr<const Key> key;
    };

    // A playlist's text and its address; lines that are not the player's concern are passed over.
    static HlsPlaylist read(const std::string& text, const std::string& address);
    // A URI of a playlist as the HLS reader makes it whole against the playlist's address.
    static std::string resolve(const std::string& uri, const std::string& base);

    bool headed = false;   // its first line is #EXTM3U
    bool finished = false;   // #EXT-X-ENDLIST
    double targetDuration = 0;
    // #EXT-X-MEDIA-SEQUENCE: the first segment's number (a key without an IV takes its segment's).
    int64_t firstSequence = 0;
    std::vector<Segment> segments;
    // A master playlist's: its #EXT-X-STREAM-INF tags, and the address after each that has one.
    int variantTags = 0;
    std::vector<std::string> variants;
};

}  // namespace platform
