#pragma once

#include <string>

// A clip the build made for the player's tests.
inline std::string sampleMedia(const std::string& name)
{
    std::string path = SAMPLE_MEDIA_DIR;
    path += '/';
    path += name;
    return path;
}
