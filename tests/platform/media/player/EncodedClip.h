#pragma once

#include "support/ChildProcess.h"
#include "support/HangGuard.h"

#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

// Clips a test makes for itself with the ffmpeg tool, where the build's sample clips hold none of
// their shape.
namespace encodedclip {

// Runs the tool with these arguments (quietly, overwriting); whether it made its output.
inline bool encode(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"/usr/bin/ffmpeg", "-v", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess ffmpeg(argv);
    auto ended = ffmpeg.waitForEnd(hangGuard(std::chrono::seconds(120)));
    return ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0;
}

// The files end to end in one (MPEG-TS parts joined so make a recording whose clock restarts).
inline bool join(const std::vector<std::string>& parts, const std::string& to)
{
    std::ofstream joined(to, std::ios::binary);
    for (const std::string& part : parts) {
        std::ifstream in(part, std::ios::binary);
        if (!in) return false;
        joined << in.rdbuf();
    }
    return static_cast<bool>(joined);
}

}  // namespace encodedclip
