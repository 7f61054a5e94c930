/*
 * Gathers stateless helpers for picking a logo picture. One shows an action sheet whose two
 * buttons send signal names chosen by the caller, and another returns an image picker set to a
 * source and a delegate. needsFit and fitFactor scale wide pictures down to kMaxWidth. show lays a
 * picture over the logo view.
 */
#include "public/LogoPicking.h"

#include "platform/ui/PixelImageView.h"
#include "platform/ui/SignalActionSheet.h"

using namespace platform;

void LogoPicking::askSource(View* over, const std::string& camera, const std::string& library)
{
    auto sheet = make<SignalActionSheet>("请选择操作");
    sheet->addButton("拍照", camera);
    sheet->addButton("从相册选择", library);
    sheet->addCancelButton("取消");
    sheet->showIn(over);
}

std::shared_ptr<ImagePicker> LogoPicking::picker(ImagePicker::Source source, ImagePickerDelegate* delegate)
{
    auto picker = make<ImagePicker>();
    picker->setSourceType(source);
    picker->setDelegate(delegate);
    return picker;
}

// A null picture never needs a fit. A picture 1280 wide does, and fitFactor then gives 640/1280 =
// 0.5.
bool LogoPicking::needsFit(const PixelImageRef& picture) { return picture && picture->width() > kMaxWidth; }

float LogoPicking::fitFactor(const PixelImageRef& picture)
{
    // This reads the picture's width, so it is to be called with a non-null picture, as after
    // needsFit returns true.
    return static_cast<float>(kMaxWidth) / static_cast<float>(picture->width());
}

void LogoPicking::show(View& logo, const PixelImageRef& picture)
{
    PixelImageView* overlay = nullptr;
    // The last PixelImageView child is reused, so showing again replaces the picture rather than
    // stacking overlays.
    for (const auto& child : logo.subviews())
        if (auto* found = dynamic_cast<PixelImageView*>(child.get())) overlay = found;
    if (!overlay) {
        overlay = logo.addSubview(make<PixelImageView>(logo.bounds()));
        // Taps go on to the logo.
        overlay->setUserInteractionEnabled(false);
    }
    overlay->setPixels(picture);
    // A null picture hides the overlay, which lets the logo's own picture show through again.
    overlay->setHidden(!picture);
}
