/*
 * Exercises the audio layer against a NullAudioDevice at 8000 Hz mono that the shared AudioMixer
 * uses as its device: recording to CAF, playing WAVE and CAF data, mixing players with the shared
 * output, and the rate and length limits the readers apply. Time moves only when a test advances
 * the main run loop's clock; with followClock on, the device pulls samples as the clock moves and
 * takePlayed returns them, while pull takes a given number of frames at once. Codec WAVE data is
 * made by encoding a voice signal to AMR and back, 160 samples per frame. Output and session are
 * reset before and after each test, and files go in a temporary folder.
 */
#include "platform/media/audio/AmrCodec.h"
#include "platform/base/FileIo.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioRecorder.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/audio/CafFile.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/audio/WaveFile.h"

#include "VoiceSignal.h"
#include "platform/base/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class AudioLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        device = std::make_shared<NullAudioDevice>(8000, 1);
        AudioMixer::shared().setDevice(device);
        AudioOutput::shared().reset();
        AudioSession::shared().reset();
    }
    void TearDown() override
    {
        AudioOutput::shared().reset();
        AudioSession::shared().reset();
        RunLoop::main().reset(true);
    }

    static void advance(double s) { RunLoop::main().advance(seconds(s)); }

    // A codec WAVE of k frames of the voice signal.
    static std::string codecWave(size_t frames)
    {
        // 160 samples per frame at 8 kHz is 20 ms; size() * 2 turns the count of 16-bit samples
        // into bytes.
        const auto pcm = voiceSignal(frames * 160);
        const std::string amr =
            pcmDataToAmrData(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2, 1, 16);
        return *amrDataToWavData(amr);
    }

    static std::vector<float> asFloats(const std::vector<int16_t>& samples)
    {
        std::vector<float> out;
        // Scales 16-bit samples to floats by dividing by 32768, the scale at which the device's
        // output is compared.
        for (int16_t s : samples) out.push_back(s / 32768.0f);
        return out;
    }

    std::shared_ptr<NullAudioDevice> device;
    TempFolder folder;
};

TEST_F(AudioLayerTest, ARecordingIsACafOfEightSamplesAMillisecondWrittenAnewEachTime)
{
    const std::string path = folder / "recordTest.caf";
    // Two lengths in turn on the same path check that the second recording replaces the first
    // rather than adding to it.
    for (double length : {1.5, 0.25}) {
        AudioRecorder recorder(path, RecordSettings{});
        ASSERT_TRUE(recorder.prepareToRecord());
        ASSERT_TRUE(recorder.record());
        advance(length);
        recorder.stop();
        EXPECT_FALSE(recorder.isRecording());

        const auto bytes = FileIo::read(path);
        ASSERT_TRUE(bytes.has_value());
        const size_t offset = cafAudioDataOffset(*bytes);
        ASSERT_GT(offset, 0u);
        // 1.5 s at 8000 Hz is 12000 samples, so 4 + 24000 bytes follow the data offset: a
        // four-byte edit count of zero, then the 16-bit samples.
        const size_t samples = static_cast<size_t>(length * 8000);
        EXPECT_EQ(bytes->size() - offset, 4 + samples * 2) << "edit count and samples, length " << length;
        EXPECT_EQ(bytes->substr(offset, 4), std::string(4, '\0'));

        const auto audio = CafFile::read(*bytes);
        ASSERT_TRUE(audio.has_value());
        EXPECT_EQ(audio->sampleRate, 8000);
        EXPECT_EQ(audio->channels, 1);
        ASSERT_EQ(audio->samples.size(), samples);
        // The null device captures a known tone, so sample 1234 must equal the tone's value there.
        EXPECT_EQ(audio->samples[1234], NullAudioDevice::toneSample(1234));
    }
}

TEST_F(AudioLayerTest, ARecorderThatCannotCaptureOrIsAskedForAnotherFormatDoesNotPrepare)
{
    // With capture failing, both prepare and record refuse.
    device->setCaptureFails(true);
    AudioRecorder failing(folder / "a.caf", RecordSettings{});
    EXPECT_FALSE(failing.prepareToRecord());
    EXPECT_FALSE(failing.record());
    device->setCaptureFails(false);

    RecordSettings stereo;
    stereo.channels = 2;
    // Two channels or floating-point samples are refused at prepare.
    EXPECT_FALSE(AudioRecorder(folder / "b.caf", stereo).prepareToRecord());
    RecordSettings floating;
    floating.floatingPoint = true;
    EXPECT_FALSE(AudioRecorder(folder / "c.caf", floating).prepareToRecord());
}

TEST_F(AudioLayerTest, ACodecWaveDeliversEverySampleOnceAndTheRecordingPlaysBack)
{
    const size_t frames = 25;
    const std::string wav = codecWave(frames);
    auto player = AudioPlayer::withData(wav);
    ASSERT_TRUE(player);
    device->followClock(true);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    // 25 frames of 20 ms make 0.5 s; 0.2 s more lets playback finish while the device keeps
    // pulling.
    advance(frames * 0.02 + 0.2);
    EXPECT_FALSE(player->isPlaying());

    const std::vector<float> played = device->takePlayed();
    const auto expected = asFloats(WaveFile::read(wav)->samples);
    ASSERT_EQ(expected.size(), frames * 160);
    ASSERT_GE(played.size(), expected.size());
    // Every decoded sample arrives once and in order, followed by zeros only, so nothing is
    // repeated or dropped.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(expected.size()), played.end(),
                            [](float s) { return s == 0.0f; }));

    // The recorder's file, edit count skipped.
    const std::string path = folder / "recordTest.caf";
    AudioRecorder recorder(path, RecordSettings{});
    recorder.record();
    advance(0.1);
    recorder.stop();
    // Plays the 0.1 s recording back; pulling 800 frames covers all of it, and the first and last
    // are compared with the captured tone.
    auto again = AudioPlayer::withContentsOfFile(path, size_t{1} << 20);
    ASSERT_TRUE(again);
    again->play();
    const auto tone = device->pull(800);
    EXPECT_EQ(tone.front(), NullAudioDevice::toneSample(0) / 32768.0f);
    EXPECT_EQ(tone[799], NullAudioDevice::toneSample(799) / 32768.0f);
}

TEST_F(AudioLayerTest, ADroppedPlayerFallsSilentAndPlayersSoundTogether)
{
    auto player = AudioPlayer::withData(codecWave(50));
    ASSERT_TRUE(player);
    device->followClock(true);
    player->play();
    advance(0.5);
    const auto firstHalf = device->takePlayed();
    EXPECT_TRUE(std::any_of(firstHalf.begin(), firstHalf.end(), [](float s) { return s != 0.0f; }));
    // Releasing the player silences it: the next 0.5 s, 4000 frames at 8 kHz, are all zero.
    player.reset();
    advance(0.5);
    const auto afterDrop = device->takePlayed();
    EXPECT_EQ(afterDrop.size(), 4000u);
    EXPECT_TRUE(std::all_of(afterDrop.begin(), afterDrop.end(), [](float s) { return s == 0.0f; }));
    device->followClock(false);

    // 4096 / 32768 = 0.125 per player; two playing sum to 0.25, and stopping one leaves 0.125.
    PcmAudio constant{8000, 1, std::vector<int16_t>(800, 4096)};
    auto a = AudioPlayer::withData(WaveFile::write(constant));
    auto b = AudioPlayer::withData(WaveFile::write(constant));
    a->play();
    b->play();
    EXPECT_EQ(device->pull(4), std::vector<float>(4, 0.25f));
    b->stop();
    EXPECT_EQ(device->pull(4), std::vector<float>(4, 0.125f));
}

TEST_F(AudioLayerTest, PausingTheSharedOutputLeavesAClipSounding)
{
    AudioOutput& output = AudioOutput::shared();
    output.activate();
    // The fill callback gives 0.5 and the clip adds 0.125, so the device hears 0.625; pausing the
    // output leaves the clip's 0.125.
    output.setFillCallback([](float* data, int frames, int channels) { std::fill(data, data + frames * channels, 0.5f); });
    output.play();
    PcmAudio constant{8000, 1, std::vector<int16_t>(800, 4096)};
    auto clip = AudioPlayer::withData(WaveFile::write(constant));
    clip->play();
    EXPECT_EQ(device->pull(2), std::vector<float>(2, 0.625f));
    output.pause();
    EXPECT_EQ(device->pull(2), std::vector<float>(2, 0.125f));
}

TEST_F(AudioLayerTest, OnlyWaveOrCafMakesAPlayer)
{
    const std::string wav = codecWave(2);
    PcmAudio eightBit{8000, 1, std::vector<int16_t>(10, 1)};
    std::string eightBitWave = WaveFile::write(eightBit);
    // Byte 34 of a canonical WAVE header is bits per sample, so writing 8 there marks the data as
    // 8-bit.
    eightBitWave[34] = 8;
    // A data chunk cut short still plays with the samples present, while a cut header, data before
    // its format, 8-bit samples, raw AMR, empty input or a bare CAF magic make no player.
    const struct {
        const char* name;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"codec WAVE (20-byte format chunk)", wav, true},
        {"AMR handed over unconverted", "#!AMR\n" + std::string(64, '\x3C'), false},
        {"a cut header", wav.substr(0, 30), false},
        {"data before its format", "RIFF" + std::string(4, '\0') + "WAVEdata" + std::string(8, '\0'), false},
        {"8-bit WAVE", eightBitWave, false},
        {"data cut short", wav.substr(0, 48 + 100), true},
        {"empty", "", false},
        {"a CAF header alone", "caff" + std::string(4, '\0'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = AudioPlayer::withData(c.bytes);
        EXPECT_EQ(static_cast<bool>(player), c.plays);
        if (player) {
            EXPECT_TRUE(player->play());
        }
    }
    EXPECT_FALSE(AudioPlayer::withContentsOfFile(folder / "missing.caf", size_t{1} << 20));
    // 48 header bytes plus 101 data bytes hold 50 whole 16-bit samples; the odd byte is dropped,
    // giving 50 / 8000 s.
    EXPECT_EQ(AudioPlayer::withData(wav.substr(0, 48 + 101))->duration(), 50 / 8000.0);
}

// A sound device takes 4,000 to 192,000 Hz: a clip at any other rate is unreadable, as WAVE
// and as CAF, and is converted to nothing; a clip longer than ten minutes reads, converts and
// plays as its first ten.
TEST_F(AudioLayerTest, ClipsReadAtTheRatesADeviceTakesAndForTenMinutesAtMost)
{
    // Writes the audio through CafFile to one temporary path and returns its bytes, empty if the
    // read fails.
    auto cafOf = [this](const PcmAudio& audio) {
        CafFile caf(folder / "rate.caf");
        EXPECT_TRUE(caf.create(audio.sampleRate, audio.channels) &&
                    caf.append(audio.samples.data(), audio.samples.size()) && caf.finish());
        return FileIo::read(caf.path()).value_or("");
    };
    struct Case {
        int rate;
        bool reads;
    };
    // Each edge of the accepted 4000 to 192000 Hz range from both sides, plus an extremely low
    // rate.
    for (const Case& c : {Case{1, false}, Case{3999, false}, Case{4000, true}, Case{44100, true},
                          Case{192000, true}, Case{192001, false}}) {
        SCOPED_TRACE(c.rate);
        const PcmAudio audio{c.rate, 1, std::vector<int16_t>(400, 1000)};
        EXPECT_EQ(WaveFile::read(WaveFile::write(audio)).has_value(), c.reads);
        EXPECT_EQ(CafFile::read(cafOf(audio)).has_value(), c.reads);
        EXPECT_EQ(static_cast<bool>(AudioPlayer::withData(WaveFile::write(audio))), c.reads);
        // Converting to the device's rate yields nothing at a rejected rate.
        EXPECT_EQ(device->convert(audio.samples.data(), audio.frames(), c.rate, 1).empty(), !c.reads);
    }

    // Ten minutes and two seconds at 4,000 Hz (4.8 MB): ten minutes, 2,400,000 frames.
    const PcmAudio longer{4000, 1, std::vector<int16_t>(602 * 4000, 1000)};
    // In either format, 602 s are cut to the first 600 s, 2,400,000 frames at 4000 Hz.
    for (const std::string& bytes : {WaveFile::write(longer), cafOf(longer)}) {
        const auto read = bytes.starts_with("caff") ? CafFile::read(bytes) : WaveFile::read(bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->frames(), 2400000u);
        auto player = AudioPlayer::withData(bytes);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->duration(), 600);
        ASSERT_TRUE(player->play());
        // The player holds its 2,400,000 frames plus their conversion to the device's 8 kHz, twice
        // as many.
        EXPECT_EQ(player->samplesHeld(), 2400000u + 4800000u) << "its own samples and the device's (8 kHz)";
    }
    // Converting all 602 s still yields exactly ten minutes at 8 kHz, 4,800,000 samples.
    EXPECT_EQ(device->convert(longer.samples.data(), longer.frames(), 4000, 1).size(), 4800000u);
}

TEST_F(AudioLayerTest, TheWaveReaderWalksChunks)
{
    PcmAudio stereo{22050, 2, {1, -1, 2, -2, 3, -3}};
    std::string wav = WaveFile::write(stereo);
    // A padded odd-sized chunk before the format, and a format chunk of 18 bytes.
    std::string walked = wav.substr(0, 12) + "LIST" + std::string("\x03\0\0\0", 4) + "abc" + '\0' + "fmt " +
                         std::string("\x12\0\0\0", 4) + wav.substr(20, 16) + std::string(2, '\0') + wav.substr(36);
    // The walked copy keeps the RIFF header, adds a LIST chunk of size 3 padded with one zero byte
    // to an even length, then a format chunk declared as 18 bytes: the original 16 format bytes
    // plus two zeros, then everything from the original data chunk on; both copies must read
    // alike.
    for (const std::string& bytes : {wav, walked}) {
        const auto audio = WaveFile::read(bytes);
        ASSERT_TRUE(audio.has_value());
        EXPECT_EQ(audio->sampleRate, 22050);
        EXPECT_EQ(audio->channels, 2);
        EXPECT_EQ(audio->samples, stereo.samples);
    }
}

TEST_F(AudioLayerTest, TheWaveReaderTakesADataChunkShorterThanAFrameAsNoSamples)
{
    struct Case {
        int channels;
        std::string dataBytes;   // what follows the data chunk's header, which declares one byte more
    };
    // Each data chunk declares one byte more than follows and holds less than a frame (2 bytes
    // mono, 4 stereo), so the reader returns no samples rather than failing.
    const Case cases[] = {{1, ""}, {1, "\x01"}, {2, "\x01\x02\x03"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        std::string wav = WaveFile::write(PcmAudio{8000, c.channels, {}});
        // Byte 40 is the low byte of the data chunk's size in a canonical 44-byte header.
        wav[40] = static_cast<char>(c.dataBytes.size() + 1);
        const auto audio = WaveFile::read(wav + c.dataBytes);
        ASSERT_TRUE(audio.has_value());
        EXPECT_EQ(audio->channels, c.channels);
        EXPECT_TRUE(audio->samples.empty());
    }
}

TEST_F(AudioLayerTest, ThePermissionAnswerComesOnALaterPassFromTheSetting)
{
    AudioSession& session = AudioSession::shared();
    // The answer never comes inline: it arrives on the next runPending with the value set by
    // setMicrophoneGranted, tried for both answers.
    EXPECT_TRUE(session.offersRecordPermissionRequest());
    for (bool granted : {true, false}) {
        AudioSession::setMicrophoneGranted(granted);
        std::optional<bool> answer;
        session.requestRecordPermission([&](bool g) { answer = g; });
        EXPECT_FALSE(answer.has_value());
        RunLoop::main().runPending();
        EXPECT_EQ(answer, granted);
    }
    // The category set is read back unchanged.
    session.setCategory(AudioSession::Category::Record);
    EXPECT_EQ(session.category(), AudioSession::Category::Record);
}

}  // namespace
