#include "campus/ClassRoomMapBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& ClassRoomMapBoard::classInfo()
{
    static const ClassInfo info("ClassRoomMapBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ClassRoomMapBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void ClassRoomMapBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("地图");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void ClassRoomMapBoard::handleRequest(FormRequest&) {}
