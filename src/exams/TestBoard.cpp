#include "exams/TestBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& TestBoard::classInfo()
{
    static const ClassInfo info("TestBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &TestBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void TestBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("测验");
    }
}

// Every request, in every state, goes on to the base screen after this screen's own handling.
void TestBoard::handleRequest(FormRequest& request)
{
    BaseBoard::handleRequest(request);
}
