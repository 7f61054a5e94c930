#include "messaging/ChatBoard.h"

#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& ChatBoard::classInfo()
{
    static const ClassInfo info("ChatBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ChatBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void ChatBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(dictFriend_["nickName"].toText());
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}
