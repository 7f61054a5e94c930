#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace platform {

class AudioDevice;
class CafFile;

// What a recording asks for; the recorder takes linear PCM at 8000 Hz, one channel, 16-bit
// little-endian integers, the only format the phone's notes record.
struct RecordSettings {
    bool linearPcm = true;
    double sampleRate = 8000.0;
    int channels = 1;
    int bitDepth = 16;
    bool bigEndian = false;
    bool floatingPoint = false;
};

// Records from the mixer's device into a CAF file, written anew by every recording.
class AudioRecorder {
public:
    AudioRecorder(std::string path, RecordSettings settings);
    ~AudioRecorder();

    // False when the settings are not the supported ones or no capture opens.
    bool prepareToRecord();
    bool record();
    // Writes the data size; the file then holds every sample captured.
    void stop();
    bool isRecording() const { return recording_; }
    const std::string& path() const { return path_; }

private:
    void closeCapture();

    std::string path_;
    RecordSettings settings_;
    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<CafFile> file_;
    std::shared_ptr<std::atomic<bool>> taking_;
    bool prepared_ = false;
    bool recording_ = false;
};

}  // namespace platform
