#include "exams/HistoryQuestionBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& HistoryQuestionBoard::classInfo()
{
    static const ClassInfo info("HistoryQuestionBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &HistoryQuestionBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void HistoryQuestionBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("历史提问");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void HistoryQuestionBoard::handleRequest(FormRequest&) {}
