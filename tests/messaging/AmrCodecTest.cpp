/*
 * Tests the AMR codec's entry points on small built inputs: decoding AMR or 3GP bytes to WAVE,
 * unwrapping 3GP into AMR, walking CAF chunks to their samples, and encoding PCM to AMR. Hostile
 * inputs are copied into GuardedBytes and passed as its view, so a read past their end fails the
 * run instead of passing unseen. check() sorts each decode case into one of three outcomes and,
 * for WAVE, checks every field of the 48-byte header the decoder writes.
 */
#include "platform/media/audio/AmrCodec.h"

#include "AmrTestData.h"
#include "GuardedBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace amrtest;

namespace {

// Reads four bytes at `at` in host order, which matches WAVE's little-endian fields on a
// little-endian host; callers check the size first so `at + 4` stays in range.
uint32_t le32At(const std::string& s, size_t at)
{
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

uint16_t le16At(const std::string& s, size_t at)
{
    uint16_t v;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// What a decode gives: nothing, the input back, or WAVE data of so many frames.
struct Decoded {
    // `frames` is read only for Wave.
    enum Kind { Nothing, InputBack, Wave } kind;
    int frames = 0;
};

struct DecodeCase {
    const char* name;
    std::string input;
    Decoded expected;
};

void check(const DecodeCase& c)
{
    SCOPED_TRACE(c.name);
    GuardedBytes input(c.input);
    ASSERT_TRUE(input.valid());
    // The guarded view is decoded, not `c.input`, so any overread reaches the guard.
    const auto result = amrDataToWavData(input.view());
    switch (c.expected.kind) {
    case Decoded::Nothing:
        EXPECT_FALSE(result.has_value());
        return;
    case Decoded::InputBack:
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.input);
        return;
    case Decoded::Wave:
        ASSERT_TRUE(result.has_value());
        // Each decoded frame is 160 16-bit samples, 320 bytes: three frames give 960 data bytes, a
        // 1008-byte result and a RIFF size of 1000.
        const uint32_t data = static_cast<uint32_t>(c.expected.frames) * 320;
        ASSERT_EQ(result->size(), 48 + data);
        EXPECT_EQ(result->substr(0, 4), "RIFF");
        // The RIFF size counts everything after its own 8 bytes: 48 - 8 + data.
        EXPECT_EQ(le32At(*result, 4), 40 + data);
        EXPECT_EQ(result->substr(8, 8), "WAVEfmt ");
        // The fmt chunk is 20 bytes, not 16, which makes the header 48 bytes; its last four bytes
        // (36 to 39) are zero.
        EXPECT_EQ(le32At(*result, 16), 20u);
        // PCM format 1, one channel, 8000 Hz, a byte rate of 8000 × 2, a block of 2 bytes and 16
        // bits per sample.
        EXPECT_EQ(le16At(*result, 20), 1);
        EXPECT_EQ(le16At(*result, 22), 1);
        EXPECT_EQ(le32At(*result, 24), 8000u);
        EXPECT_EQ(le32At(*result, 28), 16000u);
        EXPECT_EQ(le16At(*result, 32), 2);
        EXPECT_EQ(le16At(*result, 34), 16);
        EXPECT_EQ(le32At(*result, 36), 0u);
        EXPECT_EQ(result->substr(40, 4), "data");
        EXPECT_EQ(le32At(*result, 44), data);
        return;
    }
}

TEST(AmrCodecTest, DecodesWholeFramesAndTellsNothingFromTheInputBack)
{
    std::string thirteenByteFrame(13, '\x21');
    // Header 0x04 is frame type 0 (0x04 >> 3), 13 bytes long, a mode other than the type-7 frames
    // around it.
    thirteenByteFrame[0] = '\x04';
    const std::string junk("\x01\x02\xFF\x00\x3D", 5);
    // 95 bytes hold two whole 32-byte frames plus 31, so two frames play; 31 bytes alone hold none
    // and the input comes back. The 3GP case's second box of 8 + 64 bytes covers its header and
    // two frames.
    const DecodeCase cases[] = {
        {"empty", "", {Decoded::Nothing}},
        {"magic alone", kMagic, {Decoded::InputBack}},
        {"no-data first frame", kMagic + "\x7C" + frames(2), {Decoded::InputBack}},
        {"first frame cut short", kMagic + frames(1).substr(0, 31), {Decoded::InputBack}},
        {"three frames", kMagic + frames(3), {Decoded::Wave, 3}},
        {"last frame a byte short", kMagic + frames(3).substr(0, 95), {Decoded::Wave, 2}},
        {"junk and another mode between frames", kMagic + frame(0) + junk + thirteenByteFrame + frame(1),
         {Decoded::Wave, 2}},
        {"49 bytes that are not AMR", std::string(49, 'x'), {Decoded::Nothing}},
        {"3GP of 60 bytes without ftyp", std::string(60, 'y'), {Decoded::Nothing}},
        {"3GP of two frames", threeGp(frames(2), 8 + 64), {Decoded::Wave, 2}},
    };
    for (const auto& c : cases) check(c);
}

TEST(AmrCodecTest, SkippedBytesNeverReachTheDecoder)
{
    std::string other(13, '\x21');
    other[0] = '\x04';
    // Junk and a type-0 frame between two frames must leave the output byte for byte as if they
    // were absent, so skipping must not feed or reset the decoder.
    const auto clean = amrDataToWavData(kMagic + frame(0) + frame(1));
    const auto skipping = amrDataToWavData(kMagic + frame(0) + "\x01\x02" + other + frame(1));
    ASSERT_TRUE(clean && skipping);
    EXPECT_EQ(*skipping, *clean);
}

TEST(AmrCodecTest, A3gpIsUnwrappedIntoAmr)
{
    // 0x7C is type 15, a frame without data, so the unwrapped AMR has no first frame to decode.
    const std::string payload = "\x7C" + std::string(63, '\x10');
    const std::string box = threeGp(payload, 8 + 64);
    EXPECT_EQ(threeGpToAmrData(box), kMagic + payload);
    // No first frame: the converted AMR comes back, not the container.
    EXPECT_EQ(amrDataToWavData(box), kMagic + payload);

    const std::string twoFrames = threeGp(frames(2), 8 + 64);
    // 24 bytes of ftyp, 8 of box header and 64 of frames.
    ASSERT_EQ(twoFrames.size(), 24u + 8 + 64);
    EXPECT_EQ(threeGpToAmrData(twoFrames), kMagic + frames(2));
    // 688 = 48 + 2 × 320.
    EXPECT_EQ(amrDataToWavData(twoFrames)->size(), 688u);
}

TEST(AmrCodecTest, FrameSizesFollowTheFileFormat)
{
    // The type sits in bits 3 to 6 of the header and 0x04 is added beside it; types 12 to 15 are a
    // single header byte.
    const int expected[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 7, 6, 6, 1, 1, 1, 1};
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(amrFrameBytes(static_cast<uint8_t>(type << 3 | 0x04)), expected[type]) << "type " << type;
    EXPECT_EQ(roundHalfUp(30.5), 31);
    EXPECT_EQ(roundHalfUp(30.49), 30);
}

// A voice note lasts seconds to minutes: a longer clip decodes as its first ten minutes
// (30,000 frames of 20 ms), whatever follows (4.16 MB of 130,000 frames here, 43 minutes).
TEST(AmrCodecTest, AClipLongerThanTenMinutesDecodesAsItsFirstTen)
{
    // The cap is 30,000 frames of 20 ms, 600 s; the rest of the input is ignored.
    check({"130,000 frames", kMagic + frames(130000), {Decoded::Wave, 30000}});
}

// Each input ends right before an unreadable page: following a hostile size crashes.
TEST(AmrCodecTest, HostileSizesAreRefusedOrCutNeverFollowed)
{
    const std::string filler(40, '\x3C');
    struct Case {
        const char* name;
        std::string input;
        std::optional<std::string> unwrapped;   // threeGpToAmrData's result; nothing: the input
    };
    // Box sizes of 0 or 7 are smaller than an 8-byte box header and are refused. A size past the
    // end is cut to the bytes present, two whole frames plus an incomplete one. In the last case
    // ftyp claims 56 bytes, leaving 6 of the 8 a box header needs.
    const Case cases[] = {
        {"second box of 0 bytes", threeGp(filler, 0), std::nullopt},
        {"second box of 7 bytes", threeGp(filler, 7), std::nullopt},
        {"second box past the end", threeGp(frames(2) + "\x3C\x01", 0xFFFFFFFF), kMagic + frames(2) + "\x3C\x01"},
        {"brands past the end", threeGp(filler, 48, 0xFFFFFFF0), std::nullopt},
        {"second box header past the end", threeGp("", 48, 56) + std::string(30, 'z'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBytes input(c.input);
        ASSERT_TRUE(input.valid());
        const std::string unwrapped = threeGpToAmrData(input.view());
        // An empty `unwrapped` means threeGpToAmrData hands the input back unchanged.
        EXPECT_EQ(unwrapped, c.unwrapped.value_or(c.input));
        const auto wav = amrDataToWavData(input.view());
        if (c.unwrapped) {
            ASSERT_TRUE(wav.has_value());
            EXPECT_EQ(wav->size(), 48u + 2 * 320) << "a cut box still plays its whole frames";
        } else {
            EXPECT_FALSE(wav.has_value());
        }
    }
}

TEST(AmrCodecTest, HostileCafAndPcmInputsGiveTheMagicAlone)
{
    const std::string cafHead = kCafHeader + cafChunk("desc", 32, std::string(32, '\0'));
    struct Case {
        const char* name;
        std::string input;
        int channels;
        std::string expected;
    };
    // No case holds one whole frame: two 16-bit channels need 640 bytes per frame and one channel
    // needs 320, one more than given. So each encodes to the magic alone.
    const Case cases[] = {
        {"the 3 bytes caf", "caf", 1, kMagic},
        {"the file header alone", kCafHeader, 1, kMagic},
        {"a chunk header cut short", kCafHeader + "desc" + std::string(4, '\0'), 1, kMagic},
        {"a free size past the end", cafHead + cafChunk("free", 0x1000, std::string(100, '\0')), 1, kMagic},
        {"two channels, 500 bytes", std::string(500, '\x11'), 2, kMagic},
        {"one channel, 319 bytes", std::string(319, '\x11'), 1, kMagic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBytes input(c.input);
        ASSERT_TRUE(input.valid());
        // An offset of 0 means the walk found no samples to start at.
        EXPECT_EQ(cafAudioDataOffset(input.view()), 0u);
        EXPECT_EQ(cafDataToAmrData(input.view(), c.channels, 16), c.expected);
        EXPECT_EQ(pcmDataToAmrData(input.bytes(), input.size(), c.channels, 16), c.expected);
    }
}

TEST(AmrCodecTest, CafWalkFindsTheSamplesOrTakesTheWholeFile)
{
    const std::string desc = cafChunk("desc", 32, std::string(32, '\0'));
    const std::string free = cafChunk("free", 4, std::string(4, '\0'));
    const std::string samples(700, '\x05');
    struct Case {
        const char* name;
        std::string caf;
        size_t offset;
        std::optional<size_t> amrBytes;   // nothing: no result
    };
    const std::string wholeFile = kCafHeader + desc + cafChunk("data", 704, samples);
    // Offsets add up as 8 (file header) + 44 (desc) + 16 (free) + 12 (data header) = 80. Where 0
    // comes back, the whole file is encoded: 780 bytes give two 320-byte frames of 32 bytes each
    // after the 6-byte magic.
    const Case cases[] = {
        {"desc, free, data", kCafHeader + desc + free + cafChunk("data", 704, samples), 80, 6 + 2 * 32},
        {"desc then data", wholeFile, 0, 6 + wholeFile.size() / 320 * 32},
        {"a data size of 0", kCafHeader + desc + free + cafChunk("data", 0, samples), 0, 6 + (80 + 700) / 320 * 32},
        {"a desc size of 0", kCafHeader + cafChunk("desc", 0) + free + cafChunk("data", 704, samples), 0,
         6 + (8 + 12 + 16 + 12 + 700) / 320 * 32},
        {"a data header with nothing after it", kCafHeader + desc + free + cafChunk("data", 704), 80, std::nullopt},
        {"a data size past the end", kCafHeader + desc + free + cafChunk("data", 0xFFFFFFFF, samples), 80, 6 + 2 * 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBytes input(c.caf);
        ASSERT_TRUE(input.valid());
        EXPECT_EQ(cafAudioDataOffset(input.view()), c.offset);
        const auto amr = cafDataToAmrData(input.view(), 1, 16);
        ASSERT_EQ(amr.has_value(), c.amrBytes.has_value());
        if (!amr) continue;
        EXPECT_EQ(amr->size(), *c.amrBytes);
        EXPECT_EQ(amr->substr(0, 6), kMagic);
    }
    // Empty input gives no result, where the headers above give the magic alone.
    EXPECT_FALSE(cafDataToAmrData("", 1, 16).has_value());
}

TEST(AmrCodecTest, PcmFramesOfEveryLayoutBecomeTheSameMonoSamples)
{
    int16_t mono[160];
    std::string sixteen(320, '\0'), stereo(640, '\0'), eight(160, '\0'), eightStereo(320, '\0');
    for (int i = 0; i < 160; ++i) {
        // Samples run from -10240 to 10112 in steps of 128.
        const int16_t s = static_cast<int16_t>((i - 80) * 128);
        std::memcpy(&sixteen[static_cast<size_t>(i) * 2], &s, 2);
        const int16_t half = static_cast<int16_t>(s / 2);
        std::memcpy(&stereo[static_cast<size_t>(i) * 4], &half, 2);
        std::memcpy(&stereo[static_cast<size_t>(i) * 4 + 2], &half, 2);
        eight[static_cast<size_t>(i)] = static_cast<char>(i);
        eightStereo[static_cast<size_t>(i) * 2] = static_cast<char>(i);
        eightStereo[static_cast<size_t>(i) * 2 + 1] = '\x7F';
    }
    const auto u8 = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    // The return is the bytes taken: 160 samples × channels × bytes per sample.
    EXPECT_EQ(pcmTakeFrame(mono, u8(sixteen), 1, 16), 320u);
    EXPECT_EQ(mono[0], -80 * 128);
    EXPECT_EQ(mono[159], 79 * 128);
    EXPECT_EQ(pcmTakeFrame(mono, u8(stereo), 2, 16), 640u);
    // Both channels hold half, and the mono sample is that half, not their sum.
    EXPECT_EQ(mono[0], -80 * 128 / 2);
    EXPECT_EQ(pcmTakeFrame(mono, u8(eight), 1, 8), 160u);
    // An 8-bit byte of 3 becomes the sample 3 × 128.
    EXPECT_EQ(mono[3], 3 * 128);
    EXPECT_EQ(pcmTakeFrame(mono, u8(eightStereo), 2, 8), 320u);
    // The second channel holds 0x7F, yet the sample is 5 × 128, so only the first channel's byte
    // is used.
    EXPECT_EQ(mono[5], 5 * 128);

    // 8-bit mono frames take 160 bytes, but a frame is encoded only while 320 remain.
    EXPECT_EQ(pcmDataToAmrData(u8(sixteen), 320, 1, 8).size(), 6u + 32);
    // 480 bytes: frames start at 0 and 160 while 320 remain, and stop at 320 with 160 left, giving
    // two frames.
    EXPECT_EQ(pcmDataToAmrData(u8(stereo), 480, 1, 8).size(), 6u + 2 * 32);
    EXPECT_EQ(pcmDataToAmrData(u8(stereo), 640, 2, 16).size(), 6u + 32);
    // Three channels or 24 bits encode nothing beyond the magic.
    EXPECT_EQ(pcmDataToAmrData(u8(stereo), 640, 3, 16), kMagic);
    EXPECT_EQ(pcmDataToAmrData(u8(stereo), 640, 1, 24), kMagic);
}

}  // namespace
