#pragma once

#include "views/PlaybackController/PlaybackPane.h"
#include "views/PlaybackController/PlaybackPaneDelegate.h"

#include <memory>

// The courseware pane of a recorded lesson (type "courseware" in its reports).
class RoPlaybackCoursewareViewController : public PlaybackPane {
public:
    // Activates the audio output, then makes the pane and starts opening the media.
    static std::shared_ptr<RoPlaybackCoursewareViewController> movieViewControllerWithContentPath(const std::string& path,
                                                                      const platform::Value& parameters,
                                                                      bool audioEnabled);
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDelegete(const std::shared_ptr<RoPlaybackCoursewareDelegete>& delegate) { delegete_ = delegate; }
    std::shared_ptr<RoPlaybackCoursewareDelegete> delegete() const { return delegete_.lock(); }

    // The process's positions, by media path, for this pane class.
    static platform::PlayerEngine::PositionHistory& positionHistory();

    RoPlaybackCoursewareViewController(const std::string& path, const platform::Value& parameters, bool audioEnabled);

protected:
    std::string typeText() const override { return "courseware"; }
    PlaybackPaneDelegate* paneDelegate() const override { return delegete_.lock().get(); }
    void startAfterOpen() override;
    void handleDoubleTap() override;
    bool surfaceFollowsRoot() const override { return false; }

private:
    std::weak_ptr<RoPlaybackCoursewareDelegete> delegete_;
};
