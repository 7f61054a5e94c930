// Shifts one stream's timestamps in an MPEG-TS without moving a packet:
//   ts-shift IN OUT STREAM FROM SHIFT
// STREAM is "audio" or "video" (by the PES stream id) or a PID; every PES header of that stream
// whose timestamp lies FROM seconds or more past the stream's first one has its PTS and DTS moved
// by SHIFT seconds (negative: back), on the 33-bit 90 kHz clock. Everything else is copied as is,
// so the stream's clock jumps where the packets stay.
#include "platform/media/player/PesStamp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::pes::kClockRate;
using platform::pes::kPacket;
using platform::pes::kWrap;
using platform::pes::readStamp;
using platform::pes::writeStamp;

struct Selection {
    int pid = -1;         // a PID, or -1 when chosen by kind
    bool audio = false;   // by kind: audio or video, by the PES stream id
};

bool matches(const Selection& selection, int pid, uint8_t streamId)
{
    if (selection.pid >= 0) return pid == selection.pid;
    return selection.audio ? platform::pes::isSound(streamId) : platform::pes::isPictures(streamId);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: ts-shift IN OUT audio|video|PID FROM SHIFT\n";
        return 2;
    }
    Selection selection;
    const std::string stream = argv[3];
    if (stream == "audio") selection.audio = true;
    else if (stream != "video") selection.pid = std::atoi(stream.c_str());
    const int64_t from = std::llround(std::atof(argv[4]) * kClockRate);
    const int64_t shift = std::llround(std::atof(argv[5]) * kClockRate);

    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || data.empty() || data.size() % kPacket != 0) {
        std::cerr << "ts-shift: " << argv[1] << " is not a whole MPEG-TS\n";
        return 1;
    }
    int64_t first = -1;
    size_t shifted = 0;
    for (size_t at = 0; at < data.size(); at += kPacket) {
        uint8_t* packet = data.data() + at;
        uint8_t* pes = platform::pes::header(packet);
        if (!pes) continue;
        const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
        const int flags = pes[7] >> 6;
        if (!matches(selection, pid, pes[3]) || !(flags & 0x2)) continue;
        const int64_t pts = readStamp(pes + 9);
        if (first < 0) first = pts;
        if ((((pts - first) % kWrap) + kWrap) % kWrap < from) continue;
        writeStamp(pes + 9, pts + shift);
        if (flags == 0x3) writeStamp(pes + 14, readStamp(pes + 14) + shift);
        ++shifted;
    }
    if (shifted == 0) {
        std::cerr << "ts-shift: nothing of " << stream << " to shift in " << argv[1] << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return out ? 0 : 1;
}
