// The drop-down menu of BaseBoard: a cover over the screen's view holding the panel and its
// six rows.
#include "core/BaseBoard.h"

#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/View.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

// The panel is 130 by 270 points, 15 points in from the right edge, and holds six rows of 44
// points starting 6 points down; 6 + 44 × 6 = 270 fills it exactly.
constexpr double kPanelWidth = 130;
constexpr double kPanelHeight = 270;
constexpr double kPanelRightGap = 15;
constexpr double kRowTop = 6;
constexpr double kMenuRowHeight = 44;
constexpr double kIconWidth = 50;
constexpr double kLabelWidth = 80;

// Row 0 (the avatar) starts at 6 and row 5 at 6 + 44 × 5 = 226.
double rowY(int row) { return kRowTop + kMenuRowHeight * row; }

}  // namespace

// Only takes the cover off the screen; popupView_ keeps pointing at it until the next
// showPopupMenu resets it.
void BaseBoard::removePopup()
{
    if (popupView_) popupView_->removeFromSuperview();
}

void BaseBoard::showPopupMenu()
{
    // A second call first removes the earlier cover, so menus never stack on one another.
    if (popupView_) {
        popupView_->removeFromSuperview();
        popupView_.reset();
    }
    Value record = LoginStore::ownRecord();
    View* screenView = view();
    double width = screenView->width();

    // The cover spans the whole screen view and is see-through; a tap on it sends HIDE_POPUP, and
    // Escape closes it as well.
    auto cover = std::make_shared<View>(Rect{0, 0, width, screenView->height()});
    cover->setBackgroundColor(Color::clear());
    cover->setTapSignal(HIDE_POPUP());
    cover->setClosesOnEscape(true);

    // On a 320-point-wide view the panel's x is 320 − 130 − 15 = 175.
    auto panel = std::make_shared<SignalImageView>(Rect{width - kPanelWidth - kPanelRightGap, 0, kPanelWidth, kPanelHeight});
    panel->setImage(Image::named("popup_bg")->stretchable(0, 50));
    panel->setContentMode(ContentMode::ScaleToFill);
    panel->setUserInteractionEnabled(true);
    panel->setTapSignal(PANEL());

    // The avatar takes row 0, so the five table rows below fill rows 1 to 5.
    addAvatarRow(*panel, record);
    const struct {
        const char* icon;
        const char* text;
        std::string signal;
    } rows[] = {
        {"popup_myclass", "我的课堂", MY_CLASS()},
        {"popup_list", "历史测验", HISTORY_TEST()},
        {"popup_history", "历史提问", HISTORY_QUESTION()},
        {"popup_setting", "设置", SETTING()},
        {"btn_center", "个人中心", MY_CENTER()},
    };
    int row = 1;
    for (const auto& r : rows) {
        // The icon goes in before addMenuRow adds the row's button, so the button lies over it and
        // catches taps on the icon too.
        panel->addSubview(std::make_shared<ImageView>(Rect{0, rowY(row), kIconWidth, kMenuRowHeight}))
            ->setImageNamed(r.icon);
        addMenuRow(*panel, row, r.signal, r.text);
        ++row;
    }

    cover->addSubview(panel);
    screenView->addSubview(cover);
    popupView_ = cover;
}

void BaseBoard::addAvatarRow(View& panel, const Value& record)
{
    // The avatar starts out with a full row's frame, and once its image is requested it shrinks to
    // a 28-point square at (8, 14).
    auto avatar = std::make_shared<ImageView>(Rect{0, rowY(0), kIconWidth, kMenuRowHeight});
    panel.addSubview(avatar);
    setImageWithURL(*avatar, record["picUrl"].description(), "default_avatar");
    avatar->setFrame({8, 14, 28, 28});
    avatar->setContentMode(ContentMode::ScaleToFill);
    // Row 0 shows the stored nickname and sends MY_INFO.
    addMenuRow(panel, 0, MY_INFO(), record["nickName"].toText());
}

// The label and the transparent button that sends the row's signal.
void BaseBoard::addMenuRow(View& panel, int row, const std::string& signal, const std::string& text)
{
    auto label = BaseLabel::initLabel(text, Font::boldSystem(16), Color::white(), TextAlignment::Left);
    label->setFrame({kIconWidth, rowY(row), kLabelWidth, kMenuRowHeight});
    panel.addSubview(label);
    // The clear button covers the whole panel width and is added after the label, so a tap
    // anywhere on the row sends its signal.
    auto button = std::make_shared<SignalButton>(Rect{0, rowY(row), kPanelWidth, kMenuRowHeight});
    button->setBackgroundColor(Color::clear());
    button->setSignal(signal);
    panel.addSubview(button);
}
