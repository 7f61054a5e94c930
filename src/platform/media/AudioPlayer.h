#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ClipSource;
struct PcmAudio;

// Plays a clip once through the shared mixer: WAVE data from memory, or a file (the
// recorder's CAF, or WAVE). Other bytes (AMR handed over unconverted, a cut header) make no
// player. Several players sound together; dropping one stops its sound.
class AudioPlayer {
public:
    static std::unique_ptr<AudioPlayer> withData(std::string_view data);
    static std::unique_ptr<AudioPlayer> withContentsOfFile(const std::string& path);
    ~AudioPlayer();

    // From the beginning each time.
    bool play();
    void stop();
    bool isPlaying() const;
    double duration() const;

private:
    explicit AudioPlayer(std::unique_ptr<PcmAudio> audio);
    std::unique_ptr<PcmAudio> audio_;
    std::shared_ptr<ClipSource> source_;
};

}  // namespace platform
