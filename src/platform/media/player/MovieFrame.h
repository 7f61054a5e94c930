#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace platform {

enum class MovieFrameType { Video, Audio, Artwork, Subtitle };
enum class VideoFrameFormat { RGB, YUV };

// What the media decoder delivers: a kind, a position and a duration in media seconds, and the
// span of the stream's clock it belongs to: the clock starts a new span where it jumps (a
// recorder restarted), and positions compare only within one span.
struct MovieFrame {
    explicit MovieFrame(MovieFrameType t) : type(t) {}
    virtual ~MovieFrame() = default;
    // The bytes it holds decoded.
    virtual size_t bytes() const { return 0; }
    MovieFrameType type;
    double position = 0;
    double duration = 0;
    int span = 0;
};

// A picture: the decoder's own reference-counted frame (planar YUV 4:2:0), or one converted to
// packed 24-bit RGB (plane 0 only). Shared, never copied plane by plane.
struct VideoFrame : MovieFrame {
    VideoFrame() : MovieFrame(MovieFrameType::Video) {}
    int width = 0;
    int height = 0;
    VideoFrameFormat format = VideoFrameFormat::RGB;
    // How YUV planes map to colours: full range (0-255, as JPEG) or limited (16-235), and
    // the BT.709 matrix or BT.601's.
    bool fullRange = false;
    bool bt709 = false;
    std::shared_ptr<AVFrame> picture;
    const uint8_t* plane(int index) const;
    int lineSize(int index) const;
    size_t bytes() const override;
};

// Interleaved 32-bit float samples at the audio output's rate and channel count.
struct AudioFrame : MovieFrame {
    AudioFrame() : MovieFrame(MovieFrameType::Audio) {}
    std::vector<float> samples;
    size_t bytes() const override { return samples.size() * sizeof(float); }
};

// The cover of media without video, as the file holds it (JPEG or PNG bytes).
struct ArtworkFrame : MovieFrame {
    ArtworkFrame() : MovieFrame(MovieFrameType::Artwork) {}
    std::string picture;
};

struct SubtitleFrame : MovieFrame {
    SubtitleFrame() : MovieFrame(MovieFrameType::Subtitle) {}
    std::string text;
};

using MovieFrameRef = std::shared_ptr<MovieFrame>;

}  // namespace platform
