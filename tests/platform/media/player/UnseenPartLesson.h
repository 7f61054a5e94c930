#pragma once

#include "platform/media/player/EncodedClip.h"

#include <filesystem>
#include <string>
#include <vector>

// Restarted MPEG-TS lessons whose later parts the look across the file cannot see: 2 s of noise at
// a high rate (nearly all the bytes) and 10 s of still colour under a 440 Hz tone, then parts whose
// clocks start again, together fewer bytes than the look's places lie apart.
namespace unseenpart {

struct LaterPart {
    std::string size;  // the picture's, as "640x360"
    std::string seconds;
    std::string tone;  // Hz
    std::string rate;  // the picture's bits a second, as "250k"
};

// Makes the lesson in the folder (the first part once for all its lessons); whether it was made.
inline bool make(const std::string& dir, const std::string& name, const std::vector<LaterPart>& later)
{
    auto coded = [](const std::string& picture, const std::string& tone, const std::string& seconds,
                    const std::vector<std::string>& video, const std::string& to) {
        if (std::filesystem::exists(to)) return true;
        std::vector<std::string> arguments{"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", "sine=f=" + tone + ":d=" + seconds};
        arguments.insert(arguments.end(), video.begin(), video.end());
        for (const char* option : {"-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-b:a", "24k", "-ac", "1", "-f", "mpegts"})
            arguments.push_back(option);
        arguments.push_back(to);
        return encodedclip::encode(arguments);
    };
    const std::string noise = dir + "/noise.ts", still = dir + "/still.ts";
    // The still colour goes on from the noise's clock.
    if (!coded("nullsrc=s=640x360:r=25:d=2,geq=lum='random(1)*255':cb=128:cr=128", "440", "2",
               {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0"}, noise) ||
        !coded("color=c=0x3060a0:s=640x360:r=25:d=10", "440", "10", {"-c:v", "libx264", "-output_ts_offset", "2"}, still))
        return false;
    std::vector<std::string> parts{noise, still};
    for (const LaterPart& part : later) {
        const std::string to = dir + "/" + name + "-" + std::to_string(parts.size()) + ".ts";
        if (!coded("testsrc=s=" + part.size + ":r=25:d=" + part.seconds, part.tone, part.seconds,
                    {"-c:v", "libx264", "-b:v", part.rate}, to))
            return false;
        parts.push_back(to);
    }
    return encodedclip::join(parts, dir + "/" + name);
}

}  // namespace unseenpart
