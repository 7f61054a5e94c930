#include "messaging/UserInfoBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& UserInfoBoard::classInfo()
{
    static const ClassInfo info("UserInfoBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &UserInfoBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void UserInfoBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("我的");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void UserInfoBoard::handleRequest(FormRequest&) {}
