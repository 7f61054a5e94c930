#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// Writes frames of RGB pixels (rows from the top, no padding) as a looping animated GIF whose
// palette runs in 256 steps from `dark` to white: the animations are drawn in one colour on
// another, and their edges blend between the two. Throws when the file cannot be written.
void writeShadedGif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
                    int delayHundredths, uint32_t dark);

}  // namespace artwork
