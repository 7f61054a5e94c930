#pragma once

#include <string>

// The screen an emoji keyboard writes into: a chosen face is appended, the delete key takes the
// last face off.
class FaceSelectHost {
public:
    virtual ~FaceSelectHost() = default;
    virtual void chooseFace(const std::string& token) = 0;
    virtual void delFace() = 0;
};
