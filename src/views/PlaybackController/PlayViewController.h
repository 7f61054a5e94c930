#pragma once

#include "platform/ui/MoviePlayerViewController.h"

#include <memory>
#include <string>

// The movie screen: the system player held in landscape right.
class PlayViewController : public platform::MoviePlayerViewController {
public:
    using MoviePlayerViewController::MoviePlayerViewController;
    static std::shared_ptr<PlayViewController> initWithContentURL(const std::string& address);
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The sample HLS stream the platform host serves.
    static std::string sampleStreamAddress();

    unsigned supportedOrientations() const override { return platform::OrientationLandscapeRight; }
    bool shouldAutorotate() const override { return true; }
};
