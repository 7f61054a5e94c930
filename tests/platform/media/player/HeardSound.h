#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// What a test device heard, in 10 ms blocks of 48 kHz stereo: each block's loudest sample.
inline std::vector<float> heardBlockPeaks(const std::vector<float>& played)
{
    constexpr size_t kBlock = 480 * 2;
    std::vector<float> peaks;
    for (size_t from = 0; from + kBlock <= played.size(); from += kBlock) {
        float peak = 0;
        for (size_t i = from; i < from + kBlock; ++i) peak = std::max(peak, std::fabs(played[i]));
        peaks.push_back(peak);
    }
    return peaks;
}

// A clip whose first second of sound is louder (0.5) than the rest (0.2) is heard from its first
// 0.1 s: once heard, that second comes whole, without a gap.
inline void expectFirstSecondHeardFromItsStart(const std::vector<float>& peaks)
{
    size_t first = 0;
    while (first < peaks.size() && peaks[first] <= 0.01f) ++first;
    ASSERT_LT(first, peaks.size()) << "heard";
    int loud = 0, silent = 0;
    for (size_t i = first; i < std::min(peaks.size(), first + 150); ++i) {
        loud += peaks[i] > 0.35f;
        silent += peaks[i] <= 0.01f;
    }
    EXPECT_GE(loud * 0.01, 0.85) << "the first second heard from its first 0.1 s";
    EXPECT_LE(silent, 2) << "without a gap";
}

// The tone of a stretch of 48 kHz stereo sound, by its left channel's rising zero crossings a
// second over its loud tenths of a second (their median; 0: none loud), and the seconds of it that
// were loud.
struct HeardTone {
    double tone = 0;
    double seconds = 0;
};
inline HeardTone heardTone(const std::vector<float>& played)
{
    constexpr size_t kTenth = 4800 * 2;
    HeardTone heard;
    std::vector<double> tones;
    for (size_t from = 0; from + kTenth <= played.size(); from += kTenth) {
        float peak = 0;
        int rises = 0;
        for (size_t i = from; i < from + kTenth; i += 2) {
            peak = std::max(peak, std::fabs(played[i]));
            if (i >= from + 2 && played[i - 2] < 0 && played[i] >= 0) ++rises;
        }
        if (peak <= 0.01f) continue;
        heard.seconds += 0.1;
        tones.push_back(rises * 10.0);
    }
    if (!tones.empty()) {
        std::nth_element(tones.begin(), tones.begin() + static_cast<std::ptrdiff_t>(tones.size() / 2), tones.end());
        heard.tone = tones[tones.size() / 2];
    }
    return heard;
}
