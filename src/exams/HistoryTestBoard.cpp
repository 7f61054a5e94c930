#include "exams/HistoryTestBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& HistoryTestBoard::classInfo()
{
    static const ClassInfo info("HistoryTestBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &HistoryTestBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void HistoryTestBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("历史测验");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void HistoryTestBoard::handleRequest(FormRequest&) {}
