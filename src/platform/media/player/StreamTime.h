#pragma once

// Times of a demuxed stream, as the reading and the decoding sides reckon them alike.
extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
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

// The stream's clock wraps (MPEG-TS: 33 bits of 90 kHz) every this many ticks; 0: never.
inline int64_t wrapTicks(const AVStream& stream)
{
    return stream.pts_wrap_bits > 0 && stream.pts_wrap_bits < 63 ? int64_t{1} << stream.pts_wrap_bits : 0;
}

// The whole wraps (in ticks) that put a time on the near side of the reference, whose clock is
// the same but for its wraps.
inline int64_t wrapsToward(double at, double reference, const AVStream& stream)
{
    const int64_t wrap = wrapTicks(stream);
    if (!wrap || std::isnan(reference) || std::isnan(at)) return 0;
    const double wrapSeconds = seconds(wrap, stream.time_base);
    return std::llround((reference - at) / wrapSeconds) * wrap;
}

inline int64_t packetTime(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

inline void shiftPacket(AVPacket& packet, int64_t by)
{
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += by;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += by;
}

}  // namespace platform::streamtime
