/*
 * Joins a MediaReader, which opens the input and reads packets, to a FrameDecoder, which turns
 * them into frames. openFile opens the reader first and then the decoder on its format, tells the
 * reader which streams are in use, and settles a picture rate, judging one from the packets when
 * the container gives none. decodeFrames reads and decodes until the batch is finished, draining
 * the codecs at the end. A seek moves the input first and then restarts the decoders. The
 * frame-making calls do nothing unless the file is open.
 */
#include "platform/media/player/MediaDecoder.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform {

namespace {

bool failWith(std::string* error, const char* reason)
{
    // The reason is stored only when the caller asked for one; the result is always false, so
    // callers return it directly.
    if (error) *error = reason;
    return false;
}

}  // namespace

MediaDecoder::MediaDecoder() = default;
MediaDecoder::~MediaDecoder() { closeFile(); }

void MediaDecoder::setInterruptCallback(std::function<bool()> callback)
{
    reader_.setInterruptCallback(std::move(callback));
}

void MediaDecoder::setAudioFormat(int sampleRate, int channels) { decoder_.setAudioFormat(sampleRate, channels); }

void MediaDecoder::setDecodeAudio(bool on)
{
    reader_.setDecodeAudio(on);
    decoder_.setDecodeAudio(on);
}

bool MediaDecoder::openFile(const std::string& path, std::string* error)
{
    // Closing first drops any previous file, and resetting the counts makes framesDecoded count
    // from this open.
    closeFile();
    decoder_.resetCounts();
    std::string reason;
    if (!reader_.open(path, &reason) || !decoder_.open(reader_.format(), &reason)) {
        closeFile();
        return failWith(error, reason.c_str());
    }
    reader_.useStreams(decoder_.videoStream(), decoder_.audioStream(), decoder_.artworkStream());
    if (decoder_.videoStream() >= 0) {
        double rate = decoder_.containerRate();
        bool inOrder = false;
        // A rate of zero or less means the container gives none, so the reader judges one from the
        // packets. A false result from takeJudgedRate fails the open. A judged rate that is still
        // not positive is passed over below.
        if (rate <= 0 && !decoder_.takeJudgedRate(rate = reader_.judgeRate(&inOrder), inOrder)) {
            closeFile();
            return failWith(error, "the video codec cannot be opened");
        }
        if (rate > 0) {
            reader_.setPictureRate(rate);
            decoder_.setPictureRate(rate);
        }
        frameWidth_ = decoder_.width();
        frameHeight_ = decoder_.height();
    }
    decoder_.setPosition(0);
    decoder_.markOpen();
    return true;
}

void MediaDecoder::markClosed() { decoder_.markClosed(); }

void MediaDecoder::closeFile()
{
    // Streams are marked unusable before either side is torn down, so other threads stop using
    // them first.
    markClosed();
    decoder_.close();
    reader_.close();
    frameWidth_ = 0;
    frameHeight_ = 0;
}

bool MediaDecoder::setupVideoFrameFormat(VideoFrameFormat format) { return decoder_.setupVideoFrameFormat(format); }

std::vector<MovieFrameRef> MediaDecoder::decodeFrames(double minDuration)
{
    FrameDecoder::Batch batch;
    batch.minDuration = minDuration;
    if (!usable()) return {};
    // A read that failed before the end is taken up again where it stopped.
    if (readFailed()) resumeAfterReadError();
    // End drains what the codecs hold. Failed stops with the frames made so far, and the next call
    // resumes where reading stopped.
    while (!batch.finished) {
        PacketQueue::Entry entry;
        ReadResult read = readPacket(&entry);
        if (read == ReadResult::End) {
            decoder_.drain(batch);
            break;
        }
        if (read == ReadResult::Failed) break;
        if (read == ReadResult::Packet) decoder_.decode(entry.packet.get(), batch);
    }
    return std::move(batch.frames);
}

MediaDecoder::ReadResult MediaDecoder::readPacket(PacketQueue::Entry* entry)
{
    if (!usable()) return ReadResult::End;
    return reader_.readPacket(entry);
}

double MediaDecoder::levelLaggingStream(double shown) { return reader_.levelLaggingStream(shown); }

std::vector<MovieFrameRef> MediaDecoder::decode(const AVPacket* packet)
{
    FrameDecoder::Batch batch;
    batch.minDuration = kUnknownDuration;
    if (usable()) decoder_.decode(packet, batch);
    return std::move(batch.frames);
}

std::vector<MovieFrameRef> MediaDecoder::drainDecoders(size_t mostPictures)
{
    FrameDecoder::Batch batch;
    batch.minDuration = kUnknownDuration;
    batch.mostPictures = mostPictures;
    if (usable()) decoder_.drainRest(batch);
    return std::move(batch.frames);
}

std::vector<MovieFrameRef> MediaDecoder::drainPictures(size_t mostPictures)
{
    FrameDecoder::Batch batch;
    batch.minDuration = kUnknownDuration;
    batch.mostPictures = mostPictures;
    if (opened() && decoder_.videoStream() >= 0 && validVideo()) decoder_.drainPictures(batch);
    return std::move(batch.frames);
}

void MediaDecoder::restartDecoding(double dropUpTo)
{
    if (opened()) decoder_.restart(dropUpTo);
}

// The decoder's position is how far delivery has reached.
void MediaDecoder::resumeAfterReadError() { resumeAfter(position()); }

void MediaDecoder::resumeAfter(double position)
{
    seekInput(position);
    // Frames up to the position were delivered already, so they are dropped.
    restartDecoding(position);
}

void MediaDecoder::seek(double position)
{
    seekInput(position);
    // -1e300 drops nothing: every frame after the seek is delivered.
    restartDecoding(-1e300);
}

void MediaDecoder::seekInput(double position)
{
    // The target is set first, so the position holds it whenever the reader reports no landing
    // (NaN).
    decoder_.setPosition(position);
    reader_.seekInput(position);
    // Landed well before the target, it plays on from there: the clock starts there, and the sound
    // read from there on is not behind it.
    if (const double landed = reader_.landedAt(); !std::isnan(landed)) decoder_.setPosition(landed);
}

}  // namespace platform
