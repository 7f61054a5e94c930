#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A voice-like test signal at 8000 Hz mono: ten harmonics of a pitch that glides between
// 110 and 220 Hz, shaped into syllables four times a second. The same samples for the same
// arguments on every machine, so encoded clips can be compared byte for byte.
std::vector<int16_t> voiceSignal(size_t samples, double basePitch = 110.0);
