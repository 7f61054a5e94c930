/*
 * Builds the teacher-video pane on PlaybackPane with its own parameter keys, position history and
 * report type. Its double tap resets the picture's fit and tells the delegate to exchange panes.
 */
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"

#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& RoPlaybackCourseVideoViewController::classInfo()
{
    static const ClassInfo info("RoPlaybackCourseVideoViewController", &PlaybackPane::classInfo());
    return info;
}

std::shared_ptr<RoPlaybackCourseVideoViewController> RoPlaybackCourseVideoViewController::movieViewControllerWithContentPath(const std::string& path,
                                                                  const Value& parameters, bool audioEnabled)
{
    // start comes after make_shared because it hands the engine this pane's own shared pointer.
    auto pane = std::make_shared<RoPlaybackCourseVideoViewController>(path, parameters, audioEnabled);
    pane->start();
    return pane;
}

PlayerEngine::PositionHistory& RoPlaybackCourseVideoViewController::positionHistory()
{
    // One history for every pane of this class in the process, so a path reopened later resumes
    // where it stopped.
    static PlayerEngine::PositionHistory history;
    return history;
}

RoPlaybackCourseVideoViewController::RoPlaybackCourseVideoViewController(const std::string& path, const Value& parameters, bool audioEnabled)
    : PlaybackPane(path, parameters, audioEnabled,
                   {"RvPlaybackCourseVideoParameterMinBufferedDuration", "RvPlaybackCourseVideoParameterMaxBufferedDuration",
                    "RvPlaybackCourseVideoParameterDisableDeinterlacing"},
                   &positionHistory())
{
}

void RoPlaybackCourseVideoViewController::startAfterOpen()
{
    // At the position history's entry, if any.
    restorePlay();
}

void RoPlaybackCourseVideoViewController::handleDoubleTap()
{
    // Without a frame view (media not open yet) only the delegate is told.
    if (View* frame = frameView()) frame->setContentMode(ContentMode::AspectFit);
    if (auto delegate = delegete_.lock()) delegate->exchangeVideoCourseware(true);
}
