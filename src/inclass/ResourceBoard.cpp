#include "inclass/ResourceBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& ResourceBoard::classInfo()
{
    static const ClassInfo info("ResourceBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ResourceBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void ResourceBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("资源");
    }
}

// Every request, in every state, goes on to the base screen after this screen's own handling.
void ResourceBoard::handleRequest(FormRequest& request)
{
    BaseBoard::handleRequest(request);
}
