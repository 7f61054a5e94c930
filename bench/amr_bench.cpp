// The voice codec against its floor: 10 minutes of the voice-like signal (30,000 frames)
// encoded and decoded by our functions, by opencore's bare loops over the same samples and
// frames, and, when installed, by sox as whole processes. Five interleaved rounds; medians.
// Goal: ours within 1.05x the floor both ways.
#include "platform/media/audio/AmrCodec.h"

#include "VoiceSignal.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// 30,000 frames of 160 samples make 4,800,000 samples, which at the 8,000 Hz rate the sox command
// states is 600 s, the ten minutes the report names.
constexpr size_t kFrames = 30000;
constexpr int kRounds = 5;

double timeOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's times in order; with five rounds it returns
// the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string floorEncode(const std::vector<int16_t>& pcm)
{
    // Six leading bytes are reserved and stay zero, then 32 bytes per whole 160-sample frame; a
    // 12.2 kbit/s frame with its header byte is 32 bytes, so 30,000 frames need 960,006 bytes.
    std::string out(6 + pcm.size() / 160 * 32, '\0');
    void* encoder = Encoder_Interface_init(0);
    auto* dst = reinterpret_cast<unsigned char*>(out.data()) + 6;
    // Samples left over after the last whole frame are not encoded; the write pointer moves by
    // however many bytes each call reports.
    for (size_t i = 0; i + 160 <= pcm.size(); i += 160)
        dst += Encoder_Interface_Encode(encoder, MR122, pcm.data() + i, dst, 0);
    Encoder_Interface_exit(encoder);
    return out;
}

std::vector<int16_t> floorDecode(const std::string& amr)
{
    // Counts frames as if every frame after the six-byte header were exactly 32 bytes, so this
    // expects the input to hold 12.2 kbit/s frames only.
    const size_t frames = (amr.size() - 6) / 32;
    std::vector<int16_t> out(frames * 160);
    void* decoder = Decoder_Interface_init();
    const auto* src = reinterpret_cast<const unsigned char*>(amr.data()) + 6;
    for (size_t f = 0; f < frames; ++f) Decoder_Interface_Decode(decoder, src + f * 32, out.data() + f * 160, 0);
    Decoder_Interface_exit(decoder);
    return out;
}

bool haveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

}  // namespace

int main()
{
    const auto pcm = voiceSignal(kFrames * 160);
    const auto* pcmBytes = reinterpret_cast<const uint8_t*>(pcm.data());
    // Encoded once, before timing, by our encoder; both decoders then read these same bytes, so
    // the decode ratio compares like with like.
    const std::string amr = pcmDataToAmrData(pcmBytes, pcm.size() * 2, 1, 16);

    const auto folder = std::filesystem::temp_directory_path() / "amr_bench";
    std::filesystem::create_directories(folder);
    const std::string raw = (folder / "in.raw").string(), soxAmr = (folder / "out.amr").string(),
                      soxRaw = (folder / "out.raw").string();
    // The samples go to disk for sox; its decode command reads the file its encode command wrote,
    // so within a round encode must run first.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()),
                                                static_cast<std::streamsize>(pcm.size() * 2));
    const bool sox = haveSox();
    const std::string soxEncode = "sox -t raw -r 8000 -e signed -b 16 -c 1 " + raw + " -C 7 -t amr-nb " + soxAmr;
    const std::string soxDecode = "sox -t amr-nb " + soxAmr + " -t raw -e signed -b 16 " + soxRaw;

    std::vector<double> oursEnc, floorEnc, soxEnc, oursDec, floorDec, soxDec;
    // Each round times the floor and ours back to back, so slow spells on the machine fall on
    // both, and the medians drop the odd slow round.
    for (int round = 0; round < kRounds; ++round) {
        floorEnc.push_back(timeOf([&] { floorEncode(pcm); }));
        oursEnc.push_back(timeOf([&] { pcmDataToAmrData(pcmBytes, pcm.size() * 2, 1, 16); }));
        floorDec.push_back(timeOf([&] { floorDecode(amr); }));
        oursDec.push_back(timeOf([&] { amrDataToWavData(amr); }));
        if (sox) {
            // The exit status is ignored: a failing sox still adds its time, including starting
            // the process.
            soxEnc.push_back(timeOf([&] { (void)std::system(soxEncode.c_str()); }));
            soxDec.push_back(timeOf([&] { (void)std::system(soxDecode.c_str()); }));
        }
    }
    std::printf("10 min of voice (%zu frames), medians of %d interleaved rounds\n", kFrames, kRounds);
    const auto line = [&](const char* what, const std::vector<double>& ours, const std::vector<double>& floor,
                          const std::vector<double>& reference) {
        std::printf("%s: ours %.3f s, floor %.3f s (ours/floor %.3f, goal <= 1.05)", what, median(ours), median(floor),
                    median(ours) / median(floor));
        if (!reference.empty())
            std::printf(", sox %.3f s (sox/floor %.3f)", median(reference), median(reference) / median(floor));
        std::printf("\n");
    };
    line("encode", oursEnc, floorEnc, soxEnc);
    line("decode", oursDec, floorDec, soxDec);
    if (!sox) std::printf("sox not installed: no process reference\n");

    // Publishing a note encodes its recording on the run loop.
    const auto minute = voiceSignal(60 * 8000);
    std::vector<double> minuteEnc;
    for (int round = 0; round < kRounds; ++round)
        minuteEnc.push_back(timeOf([&] {
            pcmDataToAmrData(reinterpret_cast<const uint8_t*>(minute.data()), minute.size() * 2, 1, 16);
        }));
    // 60 × 8,000 samples are 3,000 frames, timed like the long run with a median of five.
    std::printf("a 60 s clip encodes in %.3f s (blocks the run loop while a note is published)\n", median(minuteEnc));
    std::filesystem::remove_all(folder);
    return 0;
}
