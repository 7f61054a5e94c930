#include "platform/media/player/ContainerSpan.h"

#include "platform/media/player/StreamTime.h"

#include <algorithm>

namespace platform {

ContainerSpan ContainerSpan::of(const AVFormatContext* format, int timed, std::initializer_list<int> streams)
{
    ContainerSpan span;
    const AVStream* timing = format->streams[timed];
    if (timing->start_time != AV_NOPTS_VALUE) span.start = streamtime::seconds(timing->start_time, timing->time_base);
    span.earliest = span.start;
    bool acrossWrap = false;
    double latestEnd = NAN;
    for (int index : streams) {
        if (index < 0 || format->streams[index]->start_time == AV_NOPTS_VALUE) continue;
        const AVStream& stream = *format->streams[index];
        const double at = streamtime::seconds(stream.start_time, stream.time_base);
        const int64_t wraps = streamtime::wrapsToward(at, span.start, stream);
        const double nearStart = at + streamtime::seconds(wraps, stream.time_base);
        acrossWrap = acrossWrap || wraps != 0;
        span.earliest = std::min(span.earliest, nearStart);
        // A duration of half a wrap or more is the demuxer's reckoning across one, not the stream's.
        const int64_t wrap = streamtime::wrapTicks(stream);
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0 && (!wrap || stream.duration < wrap / 2))
            latestEnd = std::fmax(latestEnd, nearStart + streamtime::seconds(stream.duration, stream.time_base));
    }
    if (!acrossWrap) {
        if (format->duration != AV_NOPTS_VALUE) {
            span.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
            if (format->start_time != AV_NOPTS_VALUE)
                span.end = static_cast<double>(format->start_time + format->duration) / AV_TIME_BASE;
        }
        return span;
    }
    // The streams lie across a wrap from each other: the container runs from the earliest start to
    // the latest end, on the timing stream's side.
    if (!std::isnan(latestEnd)) {
        span.end = latestEnd;
        span.duration = latestEnd - span.earliest;
    }
    return span;
}

}  // namespace platform
