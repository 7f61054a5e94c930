#include "views/login/LoginBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& LoginBoard::classInfo()
{
    static const ClassInfo info("LoginBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &LoginBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void LoginBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("登录");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void LoginBoard::handleRequest(FormRequest&) {}
