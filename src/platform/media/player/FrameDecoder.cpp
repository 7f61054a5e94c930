#include "platform/media/player/FrameDecoder.h"

#include "platform/base/PixelLimits.h"
#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/macros.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <utility>

namespace platform {

using streamtime::clockJumped;
using streamtime::kClockJumpBack;
using streamtime::kSameInstant;

namespace {

// Sound whose timestamps run off by more than this from where the frame before ended is taken
// at its timestamp, as a jump in the stream.
constexpr double kSoundJump = 1;
// Below this many pictures a second, a codec decodes each picture as it comes (no frame threads).
constexpr double kFewPicturesASecond = 10;
// A container's picture rate above this is no rate to believe (MPEG-TS gives its clock's 90000).
constexpr double kMostPicturesASecond = 240;
// RGB rows start aligned for the converter's vector stores; the tail lets them run past the last pixel.
constexpr int kRgbRowAlign = 64;
constexpr size_t kRgbTail = 64;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::shared_ptr<AVFrame> shareFrame(AVFrame* frame) { return std::shared_ptr<AVFrame>(frame, FrameDeleter()); }

bool isFullRange(const AVFrame* frame)
{
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
           frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
}

bool isBt709(const AVFrame* frame) { return frame->colorspace == AVCOL_SPC_BT709; }

double believableRate(const AVStream* stream)
{
    const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > kMostPicturesASecond) return 0;
    return av_q2d(rate);
}

// picturesASecond: 0 while the rate is not known. inOrder: the pictures are known to come in the
// order shown (none reordered), so each may come out as soon as it is decoded.
AVCodecContext* openCodec(AVStream* stream, int threads, double picturesASecond, bool inOrder = false)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    // Frame threads hold a picture back for each thread: at a few pictures a second (slides)
    // that is many seconds of sound decoded before the first picture, more than the pane keeps.
    // Nor are they chosen before the rate is known.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && picturesASecond < kFewPicturesASecond)
        context->thread_type = FF_THREAD_SLICE;
    // Without the stream's own word on reordering a codec holds pictures back in case they are.
    if (inOrder) context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // A stream that changes to a huge frame size later fails that frame instead of allocating it.
    context->max_pixels = kMaxPicturePixels;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

bool cannot(std::string* error, const char* reason)
{
    if (error) *error = reason;
    return false;
}

}  // namespace

struct FrameDecoder::ResamplerInput {
    AVChannelLayout layout{};
    int format = -1;
    int rate = 0;
    ~ResamplerInput() { av_channel_layout_uninit(&layout); }
};

FrameDecoder::FrameDecoder() : resamplerInput_(std::make_unique<ResamplerInput>()) {}
FrameDecoder::~FrameDecoder() { close(); }

void FrameDecoder::setAudioFormat(int sampleRate, int channels)
{
    sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = channels > 0 ? channels : 2;
}

bool FrameDecoder::open(AVFormatContext* format, std::string* error)
{
    close();
    format_ = format;
    int subtitles = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                if (artworkStream_ < 0) artworkStream_ = static_cast<int>(i);
            } else if (videoStream_ < 0 && !video_) {
                if (overPixelCap(stream->codecpar->width, stream->codecpar->height))
                    return cannot(error, "the video frame is too large");
                video_ = openCodec(stream, codecThreads_, believableRate(stream));
                if (video_) videoStream_ = static_cast<int>(i);
            }
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (audioStream_ < 0 && !audio_) {
                audio_ = openCodec(stream, codecThreads_, 0);
                if (audio_) {
                    audioStream_ = static_cast<int>(i);
                    stampedRate_ = audio_->sample_rate;
                }
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE: ++subtitles; break;
        default: break;
        }
    }
    subtitleStreams_ = subtitles;
    if (videoStream_ < 0 && audioStream_ < 0) return cannot(error, "no usable stream");
    // Kept apart from the reading side's input, which a seek may open afresh.
    for (auto [index, base] : {std::pair{videoStream_, videoBase_}, std::pair{audioStream_, audioBase_}}) {
        if (index < 0) continue;
        base[0] = format->streams[index]->time_base.num;
        base[1] = format->streams[index]->time_base.den;
    }
    frame_ = av_frame_alloc();
    if (!frame_) return cannot(error, "a frame cannot be allocated");
    // Sound that starts long after the pictures may not be met by the open's probe: its rate and
    // channels are then learnt from its first decoded frame, which sets the resampler up. Sound
    // alone, nothing known of it, cannot be played: the open fails.
    const bool soundUnknown = audioStream_ >= 0 && audio_->sample_rate <= 0 && videoStream_ >= 0;
    if (audioStream_ >= 0 && !soundUnknown &&
        !fitResampler(audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate))
        return cannot(error, "the resampler cannot be set up");
    return true;
}

void FrameDecoder::close()
{
    // Frames still out keep their buffers; the pool goes with the last of them.
    av_buffer_pool_uninit(&rgbPool_);
    rgbPoolSize_ = 0;
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    swr_free(&resampler_);
    resamplerInput_ = std::make_unique<ResamplerInput>();
    av_frame_free(&frame_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    format_ = nullptr;
    videoStream_ = audioStream_ = artworkStream_ = -1;
    subtitleStreams_ = 0;
    soundEnd_ = pictureEnd_ = NAN;
    stampedRate_ = 0;
    pictureSpan_ = soundSpan_ = spans_ = 0;
    deliveredUpTo_ = -1e300;
    fps_ = 25;
    drained_ = false;
}

void FrameDecoder::markClosed()
{
    validVideo_ = false;
    validAudio_ = false;
}

double FrameDecoder::containerRate() const { return video_ ? believableRate(format_->streams[videoStream_]) : 0; }

bool FrameDecoder::takeJudgedRate(double picturesASecond, bool inOrder)
{
    if (picturesASecond < kFewPicturesASecond && !inOrder) return true;
    // Nothing was decoded yet: the codec opens again, with frame threads, or for slides whose
    // pictures come in order, each picture out as it comes.
    avcodec_free_context(&video_);
    video_ = openCodec(format_->streams[videoStream_], codecThreads_, picturesASecond,
                       inOrder && picturesASecond < kFewPicturesASecond);
    return video_ != nullptr;
}

int FrameDecoder::width() const { return video_ ? video_->width : 0; }
int FrameDecoder::height() const { return video_ ? video_->height : 0; }

void FrameDecoder::markOpen()
{
    validVideo_ = videoStream_ >= 0;
    validAudio_ = audioStream_ >= 0;
}

void FrameDecoder::resetCounts()
{
    framesDecoded_ = 0;
    framesDelivered_ = 0;
    deliveredAtRestart_ = 0;
}

bool FrameDecoder::setupVideoFrameFormat(VideoFrameFormat format)
{
    bool planar420 = video_ && (video_->pix_fmt == AV_PIX_FMT_YUV420P || video_->pix_fmt == AV_PIX_FMT_YUVJ420P);
    frameFormat_ = format == VideoFrameFormat::YUV && planar420 ? VideoFrameFormat::YUV : VideoFrameFormat::RGB;
    return frameFormat_ == format;
}

// Sets the resampler up for sound of this shape unless it already is.
bool FrameDecoder::fitResampler(const AVChannelLayout& layout, int sampleFormat, int rate)
{
    ResamplerInput& input = *resamplerInput_;
    if (resampler_ && sampleFormat == input.format && rate == input.rate &&
        av_channel_layout_compare(&layout, &input.layout) == 0)
        return true;
    swr_free(&resampler_);
    av_channel_layout_uninit(&input.layout);
    input.format = -1;
    AVChannelLayout out;
    av_channel_layout_default(&out, channels_);
    // Read only, though declared otherwise.
    int made = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, sampleRate_,
                                   const_cast<AVChannelLayout*>(&layout), static_cast<AVSampleFormat>(sampleFormat),
                                   rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    if (av_channel_layout_copy(&input.layout, &layout) < 0) return false;
    input.format = sampleFormat;
    input.rate = rate;
    return true;
}

// The decoded picture as packed RGB24 in a pooled buffer; null when it cannot be made.
AVFrame* FrameDecoder::convertToRgb(const AVFrame* decoded)
{
    // Bicubic is only asked for: at the same size it is the converter's fast path, while
    // bilinear goes through the general scaler at several times the cost.
    // The range goes to the converter by itself below, so the full-range twin of 4:2:0 is
    // named as the plain one (the converter warns about the other).
    AVPixelFormat from = static_cast<AVPixelFormat>(decoded->format);
    if (from == AV_PIX_FMT_YUVJ420P) from = AV_PIX_FMT_YUV420P;
    scaler_ = sws_getCachedContext(scaler_, decoded->width, decoded->height, from, decoded->width, decoded->height,
                                   AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return nullptr;
    const int* coefficients = sws_getCoefficients(isBt709(decoded) ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler_, coefficients, isFullRange(decoded) ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
                             1, 0, 1 << 16, 1 << 16);
    const int lineSize = FFALIGN(decoded->width * 3, kRgbRowAlign);
    const size_t size = static_cast<size_t>(lineSize) * decoded->height + kRgbTail;
    if (!rgbPool_ || rgbPoolSize_ != size) {
        av_buffer_pool_uninit(&rgbPool_);
        rgbPool_ = av_buffer_pool_init(size, nullptr);
        rgbPoolSize_ = rgbPool_ ? size : 0;
    }
    AVFrame* rgb = rgbPool_ ? av_frame_alloc() : nullptr;
    if (!rgb) return nullptr;
    rgb->buf[0] = av_buffer_pool_get(rgbPool_);
    if (!rgb->buf[0]) {
        av_frame_free(&rgb);
        return nullptr;
    }
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = decoded->width;
    rgb->height = decoded->height;
    rgb->data[0] = rgb->buf[0]->data;
    rgb->linesize[0] = lineSize;
    sws_scale(scaler_, decoded->data, decoded->linesize, 0, decoded->height, rgb->data, rgb->linesize);
    return rgb;
}

// The span of a stream's frame at this position, given where its last frame ended: a jump
// leaves the stream's span for the one the other stream has already jumped to, or for a new one.
int FrameDecoder::spanOf(double position, double lastEnd, int& own, int other, double otherEnd)
{
    if (!clockJumped(lastEnd, position)) return own;
    // A clock that jumps on to where the other's stands (sound placed afresh against the pictures
    // on screen) goes on in the other's span.
    const bool toTheOther = position > lastEnd && std::fabs(position - otherEnd) <= kClockJumpBack;
    own = other > own || toTheOther ? other : ++spans_;
    return own;
}

void FrameDecoder::decode(const AVPacket* packet, Batch& batch)
{
    if (packet->stream_index == videoStream_) {
        if (avcodec_send_packet(video_, packet) == 0) receiveVideo(batch);
    } else if (packet->stream_index == audioStream_) {
        if (decodeAudio_ && avcodec_send_packet(audio_, packet) == 0) receiveAudio(batch);
    } else if (packet->stream_index == artworkStream_) {
        auto artwork = std::make_shared<ArtworkFrame>();
        artwork->picture.assign(reinterpret_cast<const char*>(packet->data), packet->size);
        batch.frames.push_back(std::move(artwork));
    }
}

// At the end of input the codecs give back the frames they still hold (frame threads keep a few).
void FrameDecoder::drain(Batch& batch)
{
    if (drained_) return;
    drained_ = true;
    if (video_) drainPictures(batch);
    if (audio_ && decodeAudio_ && avcodec_send_packet(audio_, nullptr) == 0) receiveAudio(batch);
}

void FrameDecoder::drainRest(Batch& batch)
{
    if (!drained_) drain(batch);
    else if (video_) drainPictures(batch);
}

void FrameDecoder::drainPictures(Batch& batch)
{
    if (!picturesDrained_) {
        picturesDrained_ = true;
        picturesHeld_ = avcodec_send_packet(video_, nullptr) == 0;
    }
    if (picturesHeld_) receiveVideo(batch);
}

void FrameDecoder::restart(double dropUpTo)
{
    deliveredAtRestart_ = framesDelivered_.load();
    drained_ = false;
    picturesDrained_ = false;
    picturesHeld_ = false;
    deliveredUpTo_ = dropUpTo;
    // Both streams go on in the latest span, their clocks fresh.
    soundEnd_ = NAN;
    pictureEnd_ = NAN;
    pictureSpan_ = spans_;
    soundSpan_ = spans_;
    if (video_) avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    if (resampler_) swr_init(resampler_);
}

void FrameDecoder::receiveVideo(Batch& batch)
{
    AVFrame* decoded = frame_;
    const AVRational base{videoBase_[0], videoBase_[1]};
    bool full = batch.pictures >= batch.mostPictures;
    while (!full && avcodec_receive_frame(video_, decoded) == 0) {
        ++framesDecoded_;
        auto frame = std::make_shared<VideoFrame>();
        frame->width = decoded->width;
        frame->height = decoded->height;
        frame->fullRange = isFullRange(decoded);
        frame->bt709 = isBt709(decoded);
        bool yuv = frameFormat_ == VideoFrameFormat::YUV &&
                   (decoded->format == AV_PIX_FMT_YUV420P || decoded->format == AV_PIX_FMT_YUVJ420P);
        if (yuv) {
            frame->format = VideoFrameFormat::YUV;
            frame->picture = shareFrame(av_frame_clone(decoded));
        } else {
            AVFrame* rgb = convertToRgb(decoded);
            if (!rgb) {
                av_frame_unref(decoded);
                continue;
            }
            frame->picture = shareFrame(rgb);
        }
        int64_t ts = decoded->best_effort_timestamp;
        frame->position = ts == AV_NOPTS_VALUE ? position_.load() : streamtime::seconds(ts, base);
        if (frame->position <= deliveredUpTo_ + kSameInstant) {
            av_frame_unref(decoded);
            continue;
        }
        if (decoded->pkt_duration > 0)
            frame->duration =
                streamtime::seconds(decoded->pkt_duration, base) + decoded->repeat_pict * 0.5 * av_q2d(base);
        else
            frame->duration = 1.0 / fps_;
        av_frame_unref(decoded);
        frame->span = spanOf(frame->position, pictureEnd_, pictureSpan_, soundSpan_, NAN);
        pictureEnd_ = frame->position + frame->duration;
        position_ = frame->position;
        batch.counted += frame->duration;
        batch.frames.push_back(std::move(frame));
        ++framesDelivered_;
        if (batch.counted > batch.minDuration) batch.finished = true;
        full = ++batch.pictures >= batch.mostPictures;
    }
    // A drained codec that gave all it held gives nothing more.
    if (picturesDrained_ && !full) picturesHeld_ = false;
}

void FrameDecoder::receiveAudio(Batch& batch)
{
    AVFrame* decoded = frame_;
    while (avcodec_receive_frame(audio_, decoded) == 0) {
        ++framesDecoded_;
        if (!fitResampler(decoded->ch_layout, decoded->format, decoded->sample_rate)) {
            av_frame_unref(decoded);
            continue;
        }
        int capacity = swr_get_out_samples(resampler_, decoded->nb_samples);
        auto frame = std::make_shared<AudioFrame>();
        frame->samples.resize(static_cast<size_t>(capacity) * channels_);
        uint8_t* out = reinterpret_cast<uint8_t*>(frame->samples.data());
        int made = swr_convert(resampler_, &out, capacity, const_cast<const uint8_t**>(decoded->extended_data),
                               decoded->nb_samples);
        if (made <= 0) {
            av_frame_unref(decoded);
            continue;
        }
        frame->samples.resize(static_cast<size_t>(made) * channels_);
        const double lastEnd = soundEnd_;
        placeSound(*frame, *decoded);
        frame->span = spanOf(frame->position, lastEnd, soundSpan_, pictureSpan_, pictureEnd_);
        av_frame_unref(decoded);
        if (frame->position + frame->duration <= deliveredUpTo_ + kSameInstant) continue;
        if (!validVideo_) {
            position_ = frame->position;
            batch.counted += frame->duration;
        }
        batch.frames.push_back(std::move(frame));
        ++framesDelivered_;
        if (!validVideo_ && batch.counted > batch.minDuration) batch.finished = true;
    }
}

// The demuxer stamps sound packets with durations at the rate the stream opened with, and makes
// up the timestamps between the container's own from them. Once the rate has changed those
// are wrong (ahead, then back at the next true one): a frame then lasts as long as its own
// samples and follows on from where the one before ended.
void FrameDecoder::placeSound(AudioFrame& frame, const AVFrame& decoded)
{
    const AVRational base{audioBase_[0], audioBase_[1]};
    const int64_t ts = decoded.best_effort_timestamp;
    const double next = soundEnd_;
    double position = ts != AV_NOPTS_VALUE ? streamtime::seconds(ts, base) : std::isnan(next) ? position_.load() : next;
    double duration = decoded.pkt_duration > 0 ? streamtime::seconds(decoded.pkt_duration, base)
                                               : static_cast<double>(frame.samples.size()) / channels_ / sampleRate_;
    if (decoded.sample_rate > 0 && decoded.sample_rate != stampedRate_) {
        duration = static_cast<double>(decoded.nb_samples) / decoded.sample_rate;
        if (!std::isnan(next) && std::fabs(position - next) < kSoundJump) position = next;
    }
    frame.position = position;
    frame.duration = duration;
    soundEnd_ = position + duration;
}

}  // namespace platform
