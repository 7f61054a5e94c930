#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ClipSource;
struct PcmAudio;

// Plays a clip once through the shared mixer: WAVE data from memory, or a file (the
// recorder's CAF, or WAVE). Other bytes (AMR handed over unconverted, a cut header, a rate no
// sound device takes) make no player. A clip holds at most its first ten minutes (PcmAudio).
// Several players sound together; dropping one stops its sound.
class AudioPlayer {
public:
    static std::unique_ptr<AudioPlayer> withData(std::string_view data);
    // A file of at most maxBytes, no link, folder, FIFO or device (FileIo::readAtMost); anything
    // else makes no player.
    static std::unique_ptr<AudioPlayer> withContentsOfFile(const std::string& path, size_t maxBytes);
    ~AudioPlayer();

    // A player made off the run loop, one at a time on a worker of its own, so that the loop
    // turns while a long clip is read and converted: `decode` (when given) first turns the
    // bytes into WAVE or CAF data there (a voice note's AMR decoded); the clip is read and
    // converted for the device; `ready` gets the player on the run loop, ready to play at
    // once, or null when the bytes make none.
    using Decode = std::function<std::string(std::string bytes)>;
    using Ready = std::function<void(std::unique_ptr<AudioPlayer> player)>;
    static void prepare(std::string bytes, Decode decode, Ready ready);
    // Preparations not over: started, and their result neither run on the loop nor dropped.
    static size_t preparationsUnderWay();
    // Tests: preparations go to this worker instead of the program's (one the test holds, to
    // see the loop turn while a clip waits); null gives them back. On the run loop's thread.
    using Worker = std::function<void(std::function<void()> work)>;
    static void setWorkerForTest(Worker worker);

    // From the beginning each time.
    bool play();
    void stop();
    bool isPlaying() const;
    double duration() const;
    // The samples it holds: the clip's own, and those converted for the device (made ready or
    // sounding).
    size_t samplesHeld() const;

private:
    explicit AudioPlayer(std::unique_ptr<PcmAudio> audio);
    // The clip converted for the device now, for the next play().
    void convertAhead();

    std::unique_ptr<PcmAudio> audio_;
    std::shared_ptr<ClipSource> source_;
    // Converted ahead, and the device's rate and channels they were made for.
    std::vector<float> converted_;
    int convertedRate_ = 0;
    int convertedChannels_ = 0;
};

}  // namespace platform
