/*
 * Builds the two prototype rows of the colleagues list. Each is a full-width cell of fixed height
 * whose subviews carry the class's tags, so code that fills a row finds its picture, name label
 * and mark by tag rather than through fields. Both rows share the name-label and cell-frame
 * helpers below and differ only in the frames, font sizes and images used.
 */
#include "messaging/WorkMatePrototypes.h"

#include "core/AvatarView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableViewCell.h"

using namespace platform;

namespace {

// Both rows tag their name label with the same value and give it the same dark grey text; only the
// frame and font size differ.
std::shared_ptr<Label> nameLabel(Rect frame, double size)
{
    auto label = make<Label>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(Color::rgb(40, 40, 40));
    label->setTag(WorkMatePrototypes::kNameTag);
    return label;
}

std::shared_ptr<TableViewCell> prototype(const char* identifier)
{
    auto cell = make<TableViewCell>(CellStyle::Default, identifier);
    // The width is read from the screen when the prototype is built, so each cell spans the screen
    // as it is at that moment.
    cell->setFrame({0, 0, MainScreen::width(), WorkMatePrototypes::kHeight});
    return cell;
}

}  // namespace

std::shared_ptr<TableViewCell> WorkMatePrototypes::schoolSection()
{
    auto cell = prototype("school_section");
    auto picture = make<ImageView>(Rect{12, 10, 40, 40});
    picture->setTag(kPictureTag);
    cell->contentView()->addSubview(picture);
    cell->contentView()->addSubview(nameLabel({64, 0, 200, kHeight}, 16));
    auto arrow = make<ImageView>(Rect{0, 22, 16, 16});
    arrow->setContentMode(ContentMode::Center);
    arrow->setTag(kMarkTag);
    cell->contentView()->addSubview(arrow);
    return cell;
}

std::shared_ptr<TableViewCell> WorkMatePrototypes::teacherCell()
{
    auto cell = prototype("teacher_cell");
    // The avatar starts with no image and a clear background.
    auto avatar = AvatarView::initFrame({28, 10, 40, 40}, nullptr, Color::clear());
    avatar->setTag(kPictureTag);
    cell->contentView()->addSubview(avatar);
    cell->contentView()->addSubview(nameLabel({80, 0, 160, kHeight}, 15));
    // A 50 by 50 frame at y 5 fills the 60-high row, leaving 5 above and below; the "add1" image
    // is centred in it, not scaled.
    auto mark = make<ImageView>(Rect{0, 5, 50, 50});
    mark->setContentMode(ContentMode::Center);
    mark->setImageNamed("add1");
    mark->setTag(kMarkTag);
    cell->contentView()->addSubview(mark);
    return cell;
}
