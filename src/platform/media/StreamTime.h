#pragma once

// Times of a demuxed stream, as the reading and the decoding sides reckon them alike.
extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

#include <cmath>
#include <cstdint>

namespace platform::streamtime {

// A stream's clock that goes back by more than this, or forward by more than the other, from
// where its last frame ended has jumped (a recorder restarted): a new span begins.
constexpr double kClockJumpBack = 1;
constexpr double kClockJumpForward = 5;
constexpr double kSameInstant = 1e-6;

inline double seconds(int64_t ts, AVRational base) { return static_cast<double>(ts) * av_q2d(base); }

// Seconds to a stream timestamp, saturating instead of overflowing.
inline int64_t timestampOf(double secs, AVRational base)
{
    constexpr double kLimit = static_cast<double>(INT64_MAX / 4);
    double ts = secs / av_q2d(base);
    if (!(ts == ts)) return 0;
    if (ts >= kLimit) return INT64_MAX / 4;
    if (ts <= -kLimit) return -(INT64_MAX / 4);
    return static_cast<int64_t>(ts);
}

// A clock at this position, after one that ended at lastEnd (NaN: none yet), has jumped.
inline bool clockJumped(double lastEnd, double position)
{
    return !std::isnan(lastEnd) && (position < lastEnd - kClockJumpBack || position > lastEnd + kClockJumpForward);
}

inline int64_t packetTime(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

inline void shiftPacket(AVPacket& packet, int64_t by)
{
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += by;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += by;
}

}  // namespace platform::streamtime
