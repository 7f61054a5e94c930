#include "timetable/ClassDetailBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& ClassDetailBoard::classInfo()
{
    static const ClassInfo info("ClassDetailBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ClassDetailBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void ClassDetailBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(dictCourse_["courseName"].toText());
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void ClassDetailBoard::handleRequest(FormRequest&) {}
