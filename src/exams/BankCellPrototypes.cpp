/*
 * Builds a bank row in code: a cell as wide as the screen and 44 high, with an image and a name
 * label. BankBoard's cellForRow finds them by kImageTag and kNameTag.
 */
#include "exams/BankCellPrototypes.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableViewCell.h"

using namespace platform;

namespace {

constexpr double kHeight = 44, kImageX = 15, kImageSide = 30, kNameX = 55;

}  // namespace

std::shared_ptr<TableViewCell> BankCellPrototypes::make(const std::string& identifier)
{
    auto cell = platform::make<TableViewCell>(CellStyle::Default, identifier);
    cell->setFrame({0, 0, MainScreen::width(), kHeight});
    // The 30-point image is centred vertically: (44 − 30) / 2 = 7.
    auto image = platform::make<ImageView>(Rect{kImageX, (kHeight - kImageSide) / 2, kImageSide, kImageSide});
    image->setContentMode(ContentMode::AspectFit);
    image->setTag(kImageTag);
    cell->contentView()->addSubview(image);
    // The label takes the width left after x 55, keeping a 15-point right margin.
    auto name = platform::make<Label>(Rect{kNameX, 0, MainScreen::width() - kNameX - 15, kHeight});
    name->setFont(Font::system(16));
    name->setTextColor(Color::hex(0x333333));
    name->setTag(kNameTag);
    cell->contentView()->addSubview(name);
    return cell;
}
