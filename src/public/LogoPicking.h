#pragma once

#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"

#include <memory>
#include <string>

namespace platform {
class View;
}

// What the two logo forms (an account's introduction and the application) share: the sheet
// that asks for the picture's source, the picker, the picture's size for upload and showing
// the picked picture in the logo's circle.
class LogoPicking {
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kLogoType = 2;

    // "拍照" sends `camera`, "从相册选择" sends `library`.
    static void askSource(platform::View* over, const std::string& camera, const std::string& library);
    static std::shared_ptr<platform::ImagePicker> picker(platform::ImagePicker::Source source,
                                                         platform::ImagePickerDelegate* delegate);
    // A picture wider than 640 is redrawn 640 wide, its aspect kept; others stay as they are.
    static float fitFactor(const platform::PixelImageRef& picture);
    static bool needsFit(const platform::PixelImageRef& picture);
    // The picture over the logo, or the logo's own picture again when there is none.
    static void show(platform::View& logo, const platform::PixelImageRef& picture);
};
