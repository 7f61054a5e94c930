#include "campus/CheckinBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& CheckinBoard::classInfo()
{
    static const ClassInfo info("CheckinBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &CheckinBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void CheckinBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("点名");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void CheckinBoard::handleRequest(FormRequest&) {}
