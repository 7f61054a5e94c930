#include "VoiceSignal.h"

#include <cmath>

std::vector<int16_t> voiceSignal(size_t samples, double basePitch)
{
    constexpr double kRate = 8000.0;
    constexpr double kTwoPi = 6.283185307179586;
    constexpr int kHarmonics = 10;
    std::vector<int16_t> out(samples);
    double phase = 0;
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch rises and falls over 1.5 s, like an intonation.
        const double glide = 0.5 - 0.5 * std::cos(kTwoPi * t / 1.5);
        phase += kTwoPi * basePitch * (1.0 + glide) / kRate;
        double value = 0;
        for (int k = 1; k <= kHarmonics; ++k) value += std::sin(phase * k) / k;
        const double syllable = 0.55 - 0.45 * std::cos(kTwoPi * 4.0 * t);
        out[i] = static_cast<int16_t>(std::lround(value * syllable * 5000.0));
    }
    return out;
}
