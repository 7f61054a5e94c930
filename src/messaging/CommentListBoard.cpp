#include "messaging/CommentListBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& CommentListBoard::classInfo()
{
    static const ClassInfo info("CommentListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &CommentListBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void CommentListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("评论");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
    }
}

// This screen's replies are its own; none goes on to the base screen.
void CommentListBoard::handleRequest(FormRequest&) {}
