#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
class ImageView;
class Label;
class UISignal;
}  // namespace platform

// The player of a note's voice clip: a bubble with a play icon and the clip's length. A tap
// plays the clip (fetched once into the key-file cache), another tap stops it, and it stops by
// itself after the note's stated length. Posting "stop_voice" stops every clip.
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

private:
    void showState();
    void startPlaying();
    static std::string clipData(const std::string& url);

    bool isPlay_ = false;
    platform::Value dictData_;
    std::shared_ptr<platform::ImageView> imgStop_;
    std::shared_ptr<platform::ImageView> imgPlay_;
    std::shared_ptr<platform::Label> time_;
    std::unique_ptr<platform::AudioPlayer> audioPlayer_;
};
