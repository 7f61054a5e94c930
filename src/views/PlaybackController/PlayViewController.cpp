/*
 * Makes the landscape movie screen for an address and starts it at once. The sample stream's
 * address is the configured platform host with a fixed HLS path appended.
 */
#include "views/PlaybackController/PlayViewController.h"

#include "platform/base/AppSettings.h"

using namespace platform;

const ClassInfo& PlayViewController::classInfo()
{
    static const ClassInfo info("PlayViewController", &MoviePlayerViewController::classInfo());
    return info;
}

std::shared_ptr<PlayViewController> PlayViewController::initWithContentURL(const std::string& address)
{
    auto player = make<PlayViewController>(address);
    player->start();
    return player;
}

std::string PlayViewController::sampleStreamAddress()
{
    return AppSettings::platformHost() + "files/media/hls/sample.m3u8";
}
