/*
 * Account and security screen: a scrolling list of three rows, the phone number and the entries
 * for changing the phone and the password. Lifecycle signals build the views on creation and
 * refresh the number each time the screen appears. Row taps send CHANGE or RESET, which this
 * board's own handler turns into a push of the matching screen onto its stack.
 */
#include "views/login/AccountSafeBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/UISignal.h"
#include "views/login/ChangePasswordBoard.h"
#include "views/login/ChangePhoneBoard.h"

using namespace platform;

namespace {
constexpr double kRowX = 10;
constexpr double kSafeRowWidth = 300;
constexpr double kSafeRowHeight = 60;
// A step of 80 with 60-point rows leaves 20 points between them. Row n sits at y 80n + 10, so the
// third row is at 170.
constexpr double kRowStep = 80;
}  // namespace

const ClassInfo& AccountSafeBoard::classInfo()
{
    static const ClassInfo info("AccountSafeBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &AccountSafeBoard::handleUISignal_ScreenBoard),
                                    handler("AccountSafeBoard", &AccountSafeBoard::handleUISignal_AccountSafeBoard),
                                });
    return info;
}

// Both names are scoped to AccountSafeBoard, so the rows' signals reach
// handleUISignal_AccountSafeBoard.
std::string AccountSafeBoard::CHANGE() { return signalName("AccountSafeBoard", "CHANGE"); }
std::string AccountSafeBoard::RESET() { return signalName("AccountSafeBoard", "RESET"); }

void AccountSafeBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("账号与安全");
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        // The number may have changed on the phone screen meanwhile.
        showNavigationBar(true);
        showPhone();
    }
}

void AccountSafeBoard::createViews()
{
    // The list fills the view, and rows are added top to bottom as 0, 1, 2.
    auto list = make<SignalScrollView>(view()->bounds());
    view()->addSubview(list);
    addRow(*list, 0, "手机号", {});
    addRow(*list, 1, "更改手机号", CHANGE());
    addRow(*list, 2, "修改密码", RESET());
}

// A row is a button holding its title; the number row takes no touches and shows the number,
// the others an arrow and their signal.
void AccountSafeBoard::addRow(View& list, int row, const std::string& title, const std::string& signal)
{
    auto button = BaseButton::initBaseBtn(Image::named("setting_btn"), Image::named("setting_btn_pre"));
    button->setFrame({kRowX, kRowStep * row + 10, kSafeRowWidth, kSafeRowHeight});
    auto label = BaseLabel::initLabel(title, Font::system(14), Color::black(), TextAlignment::Left);
    label->setFrame({20, 0, 200, kSafeRowHeight});
    button->addSubview(label);
    if (signal.empty()) {
        // Kept as a member so showPhone can refresh it on each appearance.
        phone = BaseLabel::initLabel("", Font::boldSystem(16), Color::black(), TextAlignment::Left);
        phone->setFrame({96, 0, 200, kSafeRowHeight});
        button->addSubview(phone);
        button->setUserInteractionEnabled(false);
    } else {
        auto arrow = std::make_shared<ImageView>(Rect{275, 0, 25, kSafeRowHeight});
        arrow->setImageNamed("arrow");
        button->addSubview(arrow);
        button->setSignal(signal);
    }
    list.addSubview(button);
}

void AccountSafeBoard::showPhone()
{
    // Reads the phone field of the stored own record each time. Before the views exist, phone is
    // null and nothing happens.
    if (phone) phone->setText(LoginStore::ownRecord()["phone"].toText());
}

void AccountSafeBoard::handleUISignal_AccountSafeBoard(UISignal& signal)
{
    // Without a stack, row signals are ignored.
    if (!stack()) return;
    if (signal.is(CHANGE()))
        stack()->push(make<ChangePhoneBoard>(), true);
    else if (signal.is(RESET()))
        stack()->push(make<ChangePasswordBoard>(), true);
}
