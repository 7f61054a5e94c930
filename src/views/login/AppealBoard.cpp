#include "views/login/AppealBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& AppealBoard::classInfo()
{
    static const ClassInfo info("AppealBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &AppealBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void AppealBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("申诉");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void AppealBoard::handleRequest(FormRequest&) {}
