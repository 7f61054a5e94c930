#include "views/login/VerifyBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& VerifyBoard::classInfo()
{
    static const ClassInfo info("VerifyBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &VerifyBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void VerifyBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("身份验证");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void VerifyBoard::handleRequest(FormRequest&) {}
