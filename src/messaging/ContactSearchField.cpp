/*
 * Builds the search field shared by the contact panels and picks its invitation text by the
 * signed-in user's role. The field's right-hand button carries the owner's signal, and pressing
 * return taps that same button, so both paths send one signal.
 */
#include "messaging/ContactSearchField.h"

#include "core/LoginStore.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalTextField.h"

using namespace platform;

std::shared_ptr<SignalTextField> ContactSearchField::make(Rect frame, const std::string& placeholder,
                                                          const std::string& searchSignal)
{
    auto field = platform::make<SignalTextField>(frame);
    field->setBackground(Image::named("search_bg"));
    field->setFont(Font::system(14));
    field->setPlaceholder(placeholder);
    // An empty 15-point left view insets the text from the field's left edge.
    field->setLeftView(platform::make<View>(Rect{0, 0, 15, frame.height}), ViewMode::Always);
    auto button = platform::make<SignalButton>(Rect{0, 0, 40, 40});
    button->setImageNamed("search_icon");
    button->setSignal(searchSignal);
    field->setRightView(button, ViewMode::Always);
    // The return key is the search button.
    field->setReturnKeyType(ReturnKeyType::Search);
    // Held weakly: once the button is gone, the return key does nothing.
    std::weak_ptr<View> weakButton = button;
    field->addAction(EditingDidEndOnExit, [weakButton](Control&) {
        if (auto pressed = weakButton.lock()) pressed->performTap();
    });
    return field;
}

std::string ContactSearchField::placeholder(bool searchTeacher)
{
    // The role picks one of two texts for each search kind: colleagues or students for a teacher,
    // teachers or friends otherwise.
    bool teacher = LoginStore::isTeacher();
    if (searchTeacher) return teacher ? "搜索添加同事" : "搜索添加老师";
    return teacher ? "搜索添加学生" : "搜索添加好友";
}
