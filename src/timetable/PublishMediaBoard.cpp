#include "timetable/PublishMediaBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& PublishMediaBoard::classInfo()
{
    static const ClassInfo info("PublishMediaBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &PublishMediaBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void PublishMediaBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("新建笔记");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void PublishMediaBoard::handleRequest(FormRequest&) {}
