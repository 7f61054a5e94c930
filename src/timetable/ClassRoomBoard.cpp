#include "timetable/ClassRoomBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& ClassRoomBoard::classInfo()
{
    static const ClassInfo info("ClassRoomBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ClassRoomBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ClassRoomBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void ClassRoomBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("课堂");
        // Its touch is left to the base screen, which opens the menu.
        showBarButton(BarSide::Right, BarButton::image("navi_list1"));
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

// No back button; the right button opens the base screen's menu.
void ClassRoomBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::RIGHT_TOUCHED())) BaseBoard::handleUISignal_NaviBar(signal);
}

// Every request, in every state, goes on to the base screen after this screen's own handling.
void ClassRoomBoard::handleRequest(FormRequest& request)
{
    BaseBoard::handleRequest(request);
}
