#include "campus/TeacherHomePageViewController.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& TeacherHomePageViewController::classInfo()
{
    static const ClassInfo info("TeacherHomePageViewController", &BaseBoard::classInfo(),
                                {handler("ScreenBoard", &TeacherHomePageViewController::handleUISignal_ScreenBoard)});
    return info;
}

void TeacherHomePageViewController::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(dictTeacher_["nickName"].toText());
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void TeacherHomePageViewController::handleRequest(FormRequest&) {}
