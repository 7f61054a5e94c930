#pragma once

#include <string>

#include "BuildPaths.h"

// A clip the build made for the player's tests.
inline std::string sampleMedia(const std::string& name)
{
    std::string path = TEACHER_SAMPLE_MEDIA_DIR;
    path += '/';
    path += name;
    return path;
}
