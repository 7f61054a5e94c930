/*
 * A pushed screen that confirms an application. On creation it shows the navigation bar, the back
 * button and the "success" image, and the back button pops it off the stack.
 */
#include "public/PublicCreateSuccessBoard.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& PublicCreateSuccessBoard::classInfo()
{
    static const ClassInfo info("PublicCreateSuccessBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &PublicCreateSuccessBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &PublicCreateSuccessBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void PublicCreateSuccessBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("申请公众号");
        // The image is 236 points wide at x 42, which centres it on a 320-point-wide view.
        auto picture = view()->addSubview(make<ImageView>(Rect{42, 30, 236, 100}));
        picture->setImageNamed("success");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void PublicCreateSuccessBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // Nothing happens when there is no stack to pop.
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}
