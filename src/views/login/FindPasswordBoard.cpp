/*
 * Runs the first recovery screen: on view creation it colours the background, shows the bar with a
 * back button and lays out a read-only phone field, a note image and a "提 交" button. Its commit
 * signal checks that the number is 11 UTF-16 units long and pushes the code screen with that
 * number. The phone comes from setStrPhone, which has to be called before the views are made,
 * because loadContent copies it into the field only once.
 */
#include "views/login/FindPasswordBoard.h"

#include "core/BaseButton.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/EnterCodeBoard.h"
#include "views/login/FormText.h"
#include "views/login/RecoveryLook.h"

using namespace platform;

const ClassInfo& FindPasswordBoard::classInfo()
{
    // Built once, on the first call: each signal source name is tied to its handler, and
    // BaseBoard's info is the parent.
    static const ClassInfo info("FindPasswordBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &FindPasswordBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &FindPasswordBoard::handleUISignal_NaviBar),
                                    handler("FindPasswordBoard", &FindPasswordBoard::handleUISignal_FindPasswordBoard),
                                });
    return info;
}

std::string FindPasswordBoard::COMMIT() { return signalName("FindPasswordBoard", "COMMIT"); }

void FindPasswordBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    // Only view creation builds the content; the base class still sees every screen signal first.
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setBackgroundColor(RecoveryLook::background());
    setTitle("找回密码");
    showNaviBar();
    showBackBtn();
    loadContent();
}

void FindPasswordBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (!signal.is(NaviBar::LEFT_TOUCHED())) return;
    // A board that is not on a stack stays where it is.
    if (auto* s = stack()) s->pop(true);
}

void FindPasswordBoard::loadContent()
{
    View* v = view();
    fieldPhone_ = make<SignalTextField>(Rect{25, 16, 271, 40});
    RecoveryLook::styleInput(*fieldPhone_, "find_password_input_bg", 82);
    fieldPhone_->setMaxLength(11);
    fieldPhone_->setKeyboardType(KeyboardType::NumberPad);
    fieldPhone_->setText(strPhone_);
    // The number is corrected on the sign-in screen only.
    fieldPhone_->setUserInteractionEnabled(false);
    v->addSubview(fieldPhone_);

    auto note = make<ImageView>(Image::named("find_password_note"));
    note->setFrame({25, 71, 271, 40});
    v->addSubview(note);

    auto commit = RecoveryLook::wideButton("提 交");
    commit->setFrame({25, 141, 270, 40});
    commit->setSignal(COMMIT());
    v->addSubview(commit);
}

void FindPasswordBoard::handleUISignal_FindPasswordBoard(UISignal& signal)
{
    if (!signal.is(COMMIT())) return;
    // Falls back to strPhone_ when loadContent has not run and so no field exists.
    std::string phone = fieldPhone_ ? fieldPhone_->text() : strPhone_;
    // Only the length is checked, so any 11 characters pass; "1380013800", with 10 digits, gets
    // the toast and the screen stays.
    if (FormText::length(phone) != 11) {
        ToastCenter::shared().showFailure("请输入正确的手机号码");
        return;
    }
    auto next = make<EnterCodeBoard>();
    next->setStrPhone(phone);
    if (auto* s = stack()) s->push(next, true);
}
