#pragma once

#include <string>

namespace platform {
class TextView;
}

// How every host of the emoji keyboard edits its input: a face is appended as its token, and
// the delete key cuts the text's last run only when that run is a token ("[...]").
class FaceInput {
public:
    static void appendFace(platform::TextView& input, const std::string& token);
    static void deleteFace(platform::TextView& input);
    // The text without its trailing token; the text itself when it ends otherwise.
    static std::string withoutTrailingFace(const std::string& text);
};
