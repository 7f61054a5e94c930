#include "timetable/CurriculumBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& CurriculumBoard::classInfo()
{
    static const ClassInfo info("CurriculumBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &CurriculumBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void CurriculumBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS()))
        showBackBtn();
    else if (signal.is(WILL_APPEAR()))
        hideNavigationBar(false);
}

// This screen's replies are its own; none goes on to the base screen.
void CurriculumBoard::handleRequest(FormRequest&) {}
