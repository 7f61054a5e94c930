/*
 * Provides the background colour, input styling and wide button that the recovery screens share;
 * each call works only on the view it is given or makes, and no state is kept.
 */
#include "views/login/RecoveryLook.h"

#include "core/BaseButton.h"
#include "platform/gfx/Image.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

using namespace platform;

Color RecoveryLook::background() { return Color::rgb(242, 242, 242); }

void RecoveryLook::styleInput(TextField& field, const std::string& backgroundImage, double inset)
{
    // An empty image name leaves the field's background as it was.
    if (!backgroundImage.empty()) field.setBackground(Image::named(backgroundImage));
    field.setFont(Font::system(15));
    field.setClearButtonMode(ViewMode::WhileEditing);
    // The blank view takes the field's current height, so the field needs its frame before this
    // call; an inset of 0 or less adds no left view.
    if (inset > 0) field.setLeftView(make<View>(Rect{0, 0, inset, field.height()}), ViewMode::Always);
}

std::shared_ptr<BaseButton> RecoveryLook::wideButton(const std::string& title)
{
    return BaseButton::initBaseBtn(Image::named("btn1"), nullptr, title, Color::white(), Font::system(24));
}
