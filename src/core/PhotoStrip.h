#pragma once

#include "platform/gfx/PixelImage.h"

#include <string>
#include <vector>

namespace platform {
class ScrollView;
class View;
}  // namespace platform

// The strip of picked photos on the screens that post pictures: a thumbnail for each (tag
// 9527) with its close button (tag 9527 + index, sending the screen's delete signal with
// itself), 73 points apart; the content ends 10 points after the last one.
class PhotoStrip {
public:
    static constexpr int kPhotoTag = 9527;

    // Throws away what the strip showed (every view tagged above 100) and shows the photos.
    static void rebuild(platform::ScrollView& strip, const std::vector<platform::PixelImageRef>& photos,
                        const std::string& deleteSignal);
    static constexpr int kMaxWidth = 640;
    // A picked photo joins the list, redrawn 640 wide when it is wider; an empty one does not.
    static void addPicked(std::vector<platform::PixelImageRef>& photos, const platform::PixelImageRef& picked);
    // The photo a close button stands for, or -1.
    static int indexOf(const platform::View* closeButton, size_t count);
};
