#include "campus/StudentHomePageBoard.h"

#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& StudentHomePageBoard::classInfo()
{
    static const ClassInfo info("StudentHomePageBoard", &BaseBoard::classInfo(),
                                {handler("ScreenBoard", &StudentHomePageBoard::handleUISignal_ScreenBoard)});
    return info;
}

void StudentHomePageBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}
