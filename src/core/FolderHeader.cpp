/*
 * Builds a folder header view from a record's "name" and "expand" fields. The section number is
 * kept as the view's tag, and a tap runs the given callback.
 */
#include "core/FolderHeader.h"

#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

const Color kBackground = Color::hex(0xF4F4F4);
const Color kNameColour = Color::hex(0x474747);
constexpr double kIconX = 20, kIconY = 5, kIconSide = 34, kNameGap = 5, kNameWidth = 250, kArrowMargin = 20;

}  // namespace

std::shared_ptr<View> FolderHeader::make(double width, int section, const Value& folder, ContentMode iconMode,
                                         std::function<void()> tapped)
{
    auto header = platform::make<View>(Rect{0, 0, width, kHeight});
    header->setBackgroundColor(kBackground);
    header->setTag(section);

    auto icon = platform::make<ImageView>(Rect{kIconX, kIconY, kIconSide, kIconSide});
    icon->setImage(Image::named("folder"));
    icon->setContentMode(iconMode);
    icon->setClipsToBounds(true);
    header->addSubview(icon);

    // The name starts 5 after the icon: 20 + 34 + 5 = 59.
    auto name = platform::make<Label>(Rect{icon->frame().maxX() + kNameGap, 0, kNameWidth, kHeight});
    name->setText(folder["name"].toText());
    name->setFont(Font::system(16));
    name->setTextColor(kNameColour);
    header->addSubview(name);

    auto arrowImage = Image::named(folder["expand"].toBool() ? "arrow_down" : "arrow_up");
    // When the arrow picture is missing, a 16 × 16 frame keeps the layout in place.
    const Size arrowSize = arrowImage ? arrowImage->size() : Size{16, 16};
    // Right-aligned 20 from the edge and centred vertically: an arrow 16 high sits at y (44 - 16)
    // / 2 = 14.
    auto arrow = platform::make<ImageView>(Rect{width - kArrowMargin - arrowSize.width,
                                                (kHeight - arrowSize.height) / 2, arrowSize.width, arrowSize.height});
    arrow->setImage(arrowImage);
    header->addSubview(arrow);

    // The header's gesture takes ownership of the callback.
    header->addTapGesture([tapped = std::move(tapped)](View&) { tapped(); });
    return header;
}
