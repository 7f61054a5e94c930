/*
 * Courseware pane: the factory makes a pane for a media path and starts it at once. Every instance
 * of the class shares one position history, yet each open starts at position 0. A double tap goes
 * to the delegate, which is held weakly, as exchangeVideoCourseware(false).
 */
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& RoPlaybackCoursewareViewController::classInfo()
{
    static const ClassInfo info("RoPlaybackCoursewareViewController", &PlaybackPane::classInfo());
    return info;
}

std::shared_ptr<RoPlaybackCoursewareViewController> RoPlaybackCoursewareViewController::movieViewControllerWithContentPath(const std::string& path,
                                                                  const Value& parameters, bool audioEnabled)
{
    auto pane = std::make_shared<RoPlaybackCoursewareViewController>(path, parameters, audioEnabled);
    pane->start();
    return pane;
}

PlayerEngine::PositionHistory& RoPlaybackCoursewareViewController::positionHistory()
{
    // A single history for the process, built on first use.
    static PlayerEngine::PositionHistory history;
    return history;
}

RoPlaybackCoursewareViewController::RoPlaybackCoursewareViewController(const std::string& path, const Value& parameters, bool audioEnabled)
    : PlaybackPane(path, parameters, audioEnabled,
                   {"RvPlaybackCoursewareParameterMinBufferedDuration", "RvPlaybackCoursewareParameterMaxBufferedDuration",
                    "RvPlaybackCoursewareParameterDisableDeinterlacing"},
                   &positionHistory())
{
}

void RoPlaybackCoursewareViewController::startAfterOpen()
{
    // Always from the start, whatever the history holds.
    engine().updatePosition(0, true);
}

void RoPlaybackCoursewareViewController::handleDoubleTap()
{
    // Without a live delegate the double tap does nothing.
    if (auto delegate = delegete_.lock()) delegate->exchangeVideoCourseware(false);
}
