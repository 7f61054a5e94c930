#pragma once

#include "platform/gfx/Geometry.h"

#include <memory>
#include <string>

namespace platform {

// A picture as the views hold it: its name (bundle images), its size in points and the caps
// that keep its edges when it is stretched. Pixels are the drawing layer's business; images
// from elsewhere (downloads, decoded frames) are made with a name of their own and a size.
class Image {
public:
    Image(std::string name, Size size, double scale = 1, std::string path = {});

    // A bundle image by name, with or without ".png" (a "@2x" file counts at half its pixels).
    // A name with no file still gives an image, of size zero, so screens and dumps keep the
    // name; exists() tells.
    static std::shared_ptr<const Image> named(const std::string& name);

    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    const std::string& path() const { return path_; }
    bool exists() const { return !path_.empty(); }

    const EdgeInsets& capInsets() const { return caps_; }
    bool isStretchable() const { return stretchable_; }
    // Stretchable with a left and top cap: the middle column and row are stretched.
    std::shared_ptr<const Image> stretchable(double leftCap, double topCap) const;
    std::shared_ptr<const Image> resizable(EdgeInsets caps) const;

private:
    std::string name_;
    Size size_;
    double scale_;
    std::string path_;
    EdgeInsets caps_;
    bool stretchable_ = false;
};

using ImageRef = std::shared_ptr<const Image>;

}  // namespace platform
