#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Voice notes travel as AMR-NB files: downloaded clips (AMR, or AMR inside an Android 3GP
// container) become WAVE data to play, and the phone's own recordings (16-bit mono PCM at
// 8000 Hz in a CAF file) become 12.2 kbit/s AMR to upload. Plain functions without shared
// state; each call makes and releases its own coder. They read only the bytes they are given
// (hostile sizes are refused or cut, never followed) and never copy the input first.

// WAVE data of at most the longest clip a player takes (PcmAudio: a longer clip gives its
// first part); or the AMR data itself when no first frame can be taken; or nothing (empty
// input, or neither AMR nor a convertible 3GP).
std::optional<std::string> amrDataToWavData(std::string_view data);
// An AMR-NB file; nothing when there is no audio after the CAF header.
std::optional<std::string> cafDataToAmrData(std::string_view data, int channels, int bitsPerSample);
// "#!AMR\n" and the payload of an Android 3GP recording's second box, or the input unchanged.
std::string threeGpToAmrData(std::string_view data);
// Always at least the magic; channel counts other than 1 and 2 or depths other than 8 and 16
// give the magic alone.
std::string pcmDataToAmrData(const uint8_t* pcm, size_t length, int channels, int bitsPerSample);
// Just past the "data" chunk's header of a "caff" / "desc" / "free" / "data" file, or 0.
size_t cafAudioDataOffset(std::string_view caf);

// One 160-sample frame from the input; returns the bytes it takes (bits / 8 x 160 x channels).
size_t pcmTakeFrame(int16_t* samples160, const uint8_t* in, int channels, int bitsPerSample);
// The frame at pos into the cleared 32-byte buffer, its size and header byte; the bytes taken,
// or 0 when it is a header alone or does not lie wholly within length.
size_t amrTakeFirstFrame(const uint8_t* data, size_t pos, size_t length, uint8_t* frame32, int& frameSize,
                         uint8_t& header);
// The next frame with the same header byte and size at or after pos; the bytes taken (those
// skipped and the frame), or 0.
size_t amrTakeNextFrame(const uint8_t* data, size_t pos, size_t length, uint8_t* frame32, int frameSize,
                        uint8_t header);
// A frame's size in bytes, header byte included.
int amrFrameBytes(uint8_t header);
// The 48-byte header of WAVE data holding `frames` decoded frames.
void appendWavHeader(std::string& out, uint32_t frames);

uint16_t be16At(const uint8_t* p);
uint32_t be32At(const uint8_t* p);
uint64_t be64At(const uint8_t* p);
int roundHalfUp(double value);
