#include "campus/StudentHomePageBoard.h"

#include "core/ZoPhotoBrowser.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& StudentHomePageBoard::classInfo()
{
    static const ClassInfo info("StudentHomePageBoard", &BaseBoard::classInfo(),
                                {handler("ScreenBoard", &StudentHomePageBoard::handleUISignal_ScreenBoard)});
    return info;
}

std::string StudentHomePageBoard::DEL_NOTE() { return signalName("StudentHomePageBoard", "DEL_NOTE"); }
std::string StudentHomePageBoard::LIKE_NOTE() { return signalName("StudentHomePageBoard", "LIKE_NOTE"); }
std::string StudentHomePageBoard::COMMENT() { return signalName("StudentHomePageBoard", "COMMENT"); }

void StudentHomePageBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}

void StudentHomePageBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}
