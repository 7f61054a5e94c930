/*
 * Offers the teacher and student roles as two image buttons over a stretched background. A choice,
 * made by a tap or by the signal createViews sends itself, runs chooseRole. chooseRole stores the
 * role in LoginStore and pushes a VerifyBoard without animation. The navigation bar is hidden each
 * time the screen is about to appear.
 */
#include "views/login/ChooseRulerBoard.h"

#include "core/BaseButton.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/VerifyBoard.h"

using namespace platform;

const ClassInfo& ChooseRulerBoard::classInfo()
{
    static const ClassInfo info("ChooseRulerBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ChooseRulerBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ChooseRulerBoard::handleUISignal_NaviBar),
                                    handler("ChooseRulerBoard", &ChooseRulerBoard::handleUISignal_ChooseRulerBoard),
                                });
    return info;
}

std::string ChooseRulerBoard::TEACHER() { return signalName("ChooseRulerBoard", "TEACHER"); }
std::string ChooseRulerBoard::STUDENT() { return signalName("ChooseRulerBoard", "STUDENT"); }

void ChooseRulerBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS()))
        createViews();
    else if (signal.is(WILL_APPEAR()))
        hideNavigationBar(true);
}

// Navigation bar signals are taken here and ignored.
void ChooseRulerBoard::handleUISignal_NaviBar(UISignal&) {}

void ChooseRulerBoard::createViews()
{
    View* v = view();
    auto background = std::make_shared<ImageView>(v->bounds());
    background->setImage(Image::named("choose_bg")->stretchable(0, 286));
    background->setContentMode(ContentMode::ScaleToFill);
    v->addSubview(background);
    auto strip = std::make_shared<ImageView>(Rect{0, 0, v->width(), 20});
    strip->setBackgroundColor(Color::black());
    v->addSubview(strip);

    auto teacher = BaseButton::initBaseBtn(Image::named("ruler_teacher"), nullptr);
    teacher->setFrame({35, 190, 111, 111});
    teacher->setSignal(TEACHER());
    v->addSubview(teacher);
    auto student = BaseButton::initBaseBtn(Image::named("ruler_student"), nullptr);
    student->setFrame({175, 190, 111, 111});
    student->setSignal(STUDENT());
    v->addSubview(student);

    // Sent only after the buttons exist, and handled the same way as a tap on the teacher button.
    if (choosesTeacherAtOnce_) sendUISignal(TEACHER());
}

void ChooseRulerBoard::handleUISignal_ChooseRulerBoard(UISignal& signal)
{
    if (signal.is(TEACHER()))
        chooseRole(true);
    else if (signal.is(STUDENT()))
        chooseRole(false);
}

// The role is on disk before the verification is made, since that screen and every later one
// reads it.
void ChooseRulerBoard::chooseRole(bool teacher)
{
    LoginStore::setTeacher(teacher);
    // Without a stack the role is still stored, but nothing opens.
    if (BoardStack* own = stack()) own->push(make<VerifyBoard>(), false);
}
