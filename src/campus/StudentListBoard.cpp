#include "campus/StudentListBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& StudentListBoard::classInfo()
{
    static const ClassInfo info("StudentListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &StudentListBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void StudentListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("加好友");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void StudentListBoard::handleRequest(FormRequest&) {}
