#include "messaging/UserCenterBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& UserCenterBoard::classInfo()
{
    static const ClassInfo info("UserCenterBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &UserCenterBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void UserCenterBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("我的");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

// This screen's replies are its own; none goes on to the base screen.
void UserCenterBoard::handleRequest(FormRequest&) {}
