#include "views/login/FindPasswordBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& FindPasswordBoard::classInfo()
{
    static const ClassInfo info("FindPasswordBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &FindPasswordBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void FindPasswordBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("找回密码");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void FindPasswordBoard::handleRequest(FormRequest&) {}
