#pragma once

#include <string>

// What a player pane tells the playback screen. Every operation is optional: one a delegate
// does not take does nothing.
class PlaybackPaneDelegate {
public:
    virtual ~PlaybackPaneDelegate() = default;
    // Position (relative to the media's start) and duration, in seconds; type names the pane.
    virtual void updateTopHud(double, double, const std::string&) {}
    virtual void exchangeVideoCourseware(bool) {}
    virtual void hideBottomBar() {}
};

class RoPlaybackCourseVideoDelegete : public PlaybackPaneDelegate {};
class RoPlaybackCoursewareDelegete : public PlaybackPaneDelegate {};
