/*
 * Lays out picked photos in a scroll view as thumbnails with close buttons, shrinks wide picks
 * before they join the list, and maps a pressed close button back to its photo's index through the
 * button's tag.
 */
#include "core/PhotoStrip.h"

#include "core/DataUtils.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalButton.h"

using namespace platform;

void PhotoStrip::rebuild(ScrollView& strip, const std::vector<PixelImageRef>& photos, const std::string& deleteSignal)
{
    // Collected first and removed afterwards, so the subview list is not changed while it is being
    // walked.
    std::vector<View*> old;
    for (const auto& subview : strip.subviews())
        if (subview->tag() > 100) old.push_back(subview.get());
    for (View* subview : old) subview->removeFromSuperview();
    for (size_t i = 0; i < photos.size(); ++i) {
        // Photo 0 sits at x 5 and photo 1 at x 78; with two photos the content ends at 78 + 65 +
        // 10 = 153.
        const double x = static_cast<double>(i) * 73 + 5;
        auto thumbnail = strip.addSubview(make<PixelImageView>(Rect{x, 10, 65, 65}));
        thumbnail->setTag(kPhotoTag);
        thumbnail->setPixels(photos[i]);
        auto badge = strip.addSubview(make<SignalButton>(Rect{x + 65 - 15, 10 - 15, 30, 30}));
        badge->setImageNamed("post_close_btn");
        badge->setTag(kPhotoTag + static_cast<int>(i));
        badge->setSignal(deleteSignal);
        if (i + 1 == photos.size()) strip.setContentSize({x + 65 + 10, strip.contentSize().height});
    }
}

void PhotoStrip::addPicked(std::vector<PixelImageRef>& photos, const PixelImageRef& picked)
{
    PixelImageRef photo = picked;
    // A 1280-wide pick is scaled by 0.5 to 640 wide.
    if (photo && photo->width() > kMaxWidth)
        photo = DataUtils::scaleImage(photo, static_cast<float>(kMaxWidth) / static_cast<float>(photo->width()));
    if (photo && !photo->isEmpty()) photos.push_back(photo);
}

int PhotoStrip::indexOf(const View* closeButton, size_t count)
{
    const int index = closeButton ? closeButton->tag() - kPhotoTag : -1;
    return index >= 0 && index < static_cast<int>(count) ? index : -1;
}
