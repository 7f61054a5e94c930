/*
 * Builds the rows of the settings screens on a parent view. plain makes the pressable background
 * button at x kX and the given y, sized kWidth by kHeight, with its label, and adds it to the
 * parent. link and toggle both start from plain. link returns the row with an arrow and a signal.
 * toggle returns the switch, not the row, so the caller keeps the control it reads.
 */
#include "public/SettingRow.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalSwitch.h"

using namespace platform;

std::shared_ptr<SignalButton> SettingRow::plain(View& parent, double y, const std::string& text)
{
    auto row = BaseButton::initBaseBtn(Image::named("setting_btn"), Image::named("setting_btn_pre"));
    row->setFrame({kX, y, kWidth, kHeight});
    auto label = BaseLabel::initLabel(text, Font::system(14), Color::black(), TextAlignment::Left);
    // The label starts 20 in from the row's left edge and spans the row's full height, so its text
    // is centred vertically.
    label->setFrame({20, 0, 200, kHeight});
    row->addSubview(label);
    parent.addSubview(row);
    return row;
}

std::shared_ptr<SignalButton> SettingRow::link(View& parent, double y, const std::string& text, const std::string& signal)
{
    auto row = plain(parent, y, text);
    // The arrow fills the last 25 points of the row, x 275 to 300.
    auto arrow = std::make_shared<ImageView>(Rect{kWidth - 25, 0, 25, kHeight});
    arrow->setImageNamed("arrow");
    row->addSubview(arrow);
    row->setSignal(signal);
    return row;
}

std::shared_ptr<SignalSwitch> SettingRow::toggle(View& parent, double y, const std::string& text, bool on)
{
    auto row = plain(parent, y, text);
    auto toggle = make<SignalSwitch>();
    Size size = toggle->sizeThatFits({});
    // The switch's right edge sits at 290, and it is centred vertically: a switch 30 tall gets y
    // (60 - 30) / 2 = 15.
    toggle->setFrame({290 - size.width, (kHeight - size.height) / 2, size.width, size.height});
    toggle->setOn(on);
    row->addSubview(toggle);
    return toggle;
}
