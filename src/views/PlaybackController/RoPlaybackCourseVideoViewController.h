#pragma once

#include "views/PlaybackController/PlaybackPane.h"
#include "views/PlaybackController/PlaybackPaneDelegate.h"

#include <memory>

// The coursevideo pane of a recorded lesson (type "coursevideo" in its reports).
class RoPlaybackCourseVideoViewController : public PlaybackPane {
public:
    // Activates the audio output, then makes the pane and starts opening the media.
    static std::shared_ptr<RoPlaybackCourseVideoViewController> movieViewControllerWithContentPath(const std::string& path,
                                                                      const platform::Value& parameters,
                                                                      bool audioEnabled);
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDelegete(const std::shared_ptr<RoPlaybackCourseVideoDelegete>& delegate) { delegete_ = delegate; }
    std::shared_ptr<RoPlaybackCourseVideoDelegete> delegete() const { return delegete_.lock(); }

    // The process's positions, by media path, for this pane class.
    static platform::PlayerEngine::PositionHistory& positionHistory();

    RoPlaybackCourseVideoViewController(const std::string& path, const platform::Value& parameters, bool audioEnabled);

protected:
    std::string typeText() const override { return "coursevideo"; }
    PlaybackPaneDelegate* paneDelegate() const override { return delegete_.lock().get(); }
    void startAfterOpen() override;
    void handleDoubleTap() override;
    bool surfaceFollowsRoot() const override { return true; }

private:
    std::weak_ptr<RoPlaybackCourseVideoDelegete> delegete_;
};
