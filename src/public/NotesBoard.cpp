#include "public/NotesBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& NotesBoard::classInfo()
{
    static const ClassInfo info("NotesBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &NotesBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void NotesBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("通知");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

// Every request, in every state, goes on to the base screen after this screen's own handling.
void NotesBoard::handleRequest(FormRequest& request)
{
    BaseBoard::handleRequest(request);
}
