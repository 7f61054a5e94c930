#include "platform/media/audio/AmrCodec.h"

#include "VoiceSignal.h"
#include "platform/base/FileIo.h"
#include "platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

bool haveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// sox, on the same opencore library, is the reference: 10 s of the voice-like signal (a whole
// number of frames, as sox pads a last partial one) must encode to the same bytes and decode
// to the same samples.
TEST(AmrSoxTest, EncodingAndDecodingMatchSox)
{
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TempFolder folder;
    const auto pcm = voiceSignal(10 * 8000);
    const std::string raw(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    ASSERT_TRUE(platform::FileIo::writeAtomically(folder / "in.raw", raw, false));

    const std::string encode = "sox -t raw -r 8000 -e signed -b 16 -c 1 " + folder / "in.raw" +
                               " -C 7 -t amr-nb " + folder / "out.amr";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    const auto soxAmr = platform::FileIo::read(folder / "out.amr");
    ASSERT_TRUE(soxAmr.has_value());
    const std::string ours = pcmDataToAmrData(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), 1, 16);
    ASSERT_EQ(ours.size(), 6u + 500 * 32);
    EXPECT_TRUE(ours == *soxAmr) << "the encodings differ";

    const std::string decode = "sox -t amr-nb " + folder / "out.amr" + " -t raw -e signed -b 16 " + folder / "out.raw";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    const auto soxSamples = platform::FileIo::read(folder / "out.raw");
    ASSERT_TRUE(soxSamples.has_value());
    const auto wav = amrDataToWavData(ours);
    ASSERT_TRUE(wav.has_value());
    EXPECT_TRUE(wav->substr(48) == *soxSamples) << "the decodings differ";
}

}  // namespace
