#pragma once

#include <cmath>
#include <initializer_list>

struct AVFormatContext;

namespace platform {

// Where the streams in use start and how long the container lasts, each stream's clock taken on
// the near side of the timing stream's (MPEG-TS clocks wrap, and the demuxer's own start and
// duration then mix the two sides of the wrap: a lesson of a minute would last a day).
struct ContainerSpan {
    // The timing stream's start (0 when it gives none) and the earliest start of the streams.
    double start = 0;
    double earliest = 0;
    // The container's duration and the clock at its end, on the timing stream's side (NaN: unknown).
    double duration = NAN;
    double end = NAN;

    // timed: the timing stream; streams: those in use (-1: none).
    static ContainerSpan of(const AVFormatContext* format, int timed, std::initializer_list<int> streams);
};

}  // namespace platform
