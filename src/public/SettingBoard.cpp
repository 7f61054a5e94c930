#include "public/SettingBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& SettingBoard::classInfo()
{
    static const ClassInfo info("SettingBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SettingBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void SettingBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("设置");
    }
}

// This screen's replies are its own; none goes on to the base screen.
void SettingBoard::handleRequest(FormRequest&) {}
