#include "exams/QuestionBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& QuestionBoard::classInfo()
{
    static const ClassInfo info("QuestionBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &QuestionBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void QuestionBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("提问");
    }
}

// Every request, in every state, goes on to the base screen after this screen's own handling.
void QuestionBoard::handleRequest(FormRequest& request)
{
    BaseBoard::handleRequest(request);
}
