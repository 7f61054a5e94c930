#include "views/login/SignupBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& SignupBoard::classInfo()
{
    static const ClassInfo info("SignupBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SignupBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void SignupBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("注册");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void SignupBoard::handleRequest(FormRequest&) {}
