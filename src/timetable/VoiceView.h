#pragma once

#include "platform/base/Value.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class UISignal;
}  // namespace platform

// The player of a note's voice clip: a bubble with a play icon and the clip's length. A tap
// plays the clip (fetched once into the key-file cache), another tap stops it, and it stops by
// itself after the note's stated length, counted from when the clip is in hand. Posting
// "stop_voice" stops every clip. The fetch, the decoding and the conversion run off the run
// loop; the view shows its playing state meanwhile.
class VoiceView : public platform::View {
public:
    static constexpr const char* kStopNotice = "stop_voice";

    explicit VoiceView(platform::Rect frame);
    ~VoiceView() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string OPERATE();

    // The whole note (`voiceRecordTime`, `voiceRecordUrl`); the playing state stays as it is.
    void loadData(platform::Value note);
    const platform::Value& note() const { return dictData_; }
    void stop();
    void handleUISignal_VoiceView(platform::UISignal& signal);

    // The cache key of a clip: the last "/" component of its address.
    static std::string cacheKey(const std::string& url);

    bool isPlay() const { return isPlay_; }
    platform::Label* timeLabel() const { return time_.get(); }
    platform::ImageView* imgStop() const { return imgStop_.get(); }
    platform::ImageView* imgPlay() const { return imgPlay_.get(); }
    // The player of the current or last playback; null before one, or when the clip made none.
    platform::AudioPlayer* audioPlayer() const { return audioPlayer_.get(); }

private:
    void showState();
    void startPlaying();
    // The clip of a playback in hand (none: it could not be fetched): it is made into a player
    // off the loop, decoded there, and the stop is scheduled from now, when that playback still
    // goes on.
    void clipArrived(std::uint64_t playback, double length, std::optional<std::string> bytes,
                     platform::AudioPlayer::Decode decode);
    void playerReady(std::uint64_t playback, std::unique_ptr<platform::AudioPlayer> player);

    bool isPlay_ = false;
    // Every start and stop begins a new playback; what an earlier one set off is dropped.
    std::uint64_t playback_ = 0;
    platform::Value dictData_;
    std::shared_ptr<platform::ImageView> imgStop_;
    std::shared_ptr<platform::ImageView> imgPlay_;
    std::shared_ptr<platform::Label> time_;
    std::unique_ptr<platform::AudioPlayer> audioPlayer_;
};
