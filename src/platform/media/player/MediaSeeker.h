#pragma once

#include "platform/media/player/HlsSegments.h"
#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/TsParts.h"

#include <cstdint>
#include <deque>
#include <string>

struct AVRational;

namespace platform {

class MediaReader;

// The seeks of a reader: by the timing stream and a search for the keyframe at or before the
// target; in a lesson of parts by the bytes of the part that holds the target; past what was read
// of one whose parts are not known by the share of the file's bytes; in a lesson of fragmented MP4
// segments by reopening it from the segment that holds the target. What a seek found is held by
// the reader, to be read first.
class MediaSeeker {
public:
    explicit MediaSeeker(MediaReader& reader) : reader_(reader) {}
    MediaSeeker(const MediaSeeker&) = delete;
    MediaSeeker& operator=(const MediaSeeker&) = delete;

    void seekTo(double position);
    // The segments of a lesson in fragmented MP4, from its playlist (text, read from url), whose
    // first segment starts at first (seconds).
    void readSegments(const std::string& text, const std::string& url, double first);
    void clearSegments() { segments_.clear(); }

private:
    bool seekStream(int index, double position);
    void findKeyframeAtOrBefore(double target, bool keepSound);
    bool readToKeyframe(AVRational base, double target, double* first, bool keepSound);
    bool readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                               int64_t partEnd = INT64_MAX);
    // A clock read at a byte.
    struct ClockAt {
        int64_t pos = 0;
        double at = 0;
    };
    enum class Landing { Fits, Learnt, Found, Unknown };
    bool seekInParts(double position, double wanted, bool onlyWhereMisplaced);
    Landing checkLanding(const TsParts::Place& place, int64_t* from);
    Landing searchPart(const TsParts::Place& place, double goal, ClockAt landed, int64_t* from);
    void seekBySegments(double position);
    void seekByShare(double position);
    bool reopenAt(size_t segment);

    MediaReader& reader_;
    // A lesson in fragmented MP4 segments, whose seeks open it afresh from a segment; where its
    // first segment starts (seconds).
    HlsSegments segments_;
    double segmentsStart_ = 0;
};

}  // namespace platform
