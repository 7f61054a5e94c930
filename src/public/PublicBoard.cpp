#include "public/PublicBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& PublicBoard::classInfo()
{
    static const ClassInfo info("PublicBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &PublicBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void PublicBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("公众号");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

// This screen's replies are its own; none goes on to the base screen.
void PublicBoard::handleRequest(FormRequest&) {}
