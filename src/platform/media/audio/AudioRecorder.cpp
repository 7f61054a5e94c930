/*
 * Records into a CAF file in two steps: prepareToRecord() creates the file and opens the device's
 * capture, whose samples are kept only once record() sets the shared flag; stop() closes the
 * capture, then writes the file's data size. Further prepare calls do nothing until stop() clears
 * the prepared state.
 */
#include "platform/media/audio/AudioRecorder.h"

#include "platform/base/Log.h"
#include "platform/media/audio/AudioDevice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/CafFile.h"

#include <atomic>

namespace platform {

namespace {

bool supported(const RecordSettings& s)
{
    // Only one format passes, 8000 Hz mono 16-bit little-endian integer PCM; any other field makes
    // preparing fail.
    return s.linearPcm && s.sampleRate == AudioDevice::kCaptureRate && s.channels == 1 && s.bitDepth == 16 &&
           !s.bigEndian && !s.floatingPoint;
}

}  // namespace

AudioRecorder::AudioRecorder(std::string path, RecordSettings settings)
    : path_(std::move(path)), settings_(settings)
{
}

AudioRecorder::~AudioRecorder() { stop(); }

bool AudioRecorder::prepareToRecord()
{
    if (prepared_) return true;
    if (!supported(settings_)) return false;
    auto file = std::make_shared<CafFile>(path_);
    if (!file->create(settings_.sampleRate, settings_.channels)) {
        debugLog("recorder: cannot write %s", path_.c_str());
        return false;
    }
    device_ = AudioMixer::shared().device();
    // The capture holds the file and the flag, so late samples from the device's thread land
    // safely; what comes between prepare and record is not kept.
    auto taking = std::make_shared<std::atomic<bool>>(false);
    auto keep = [file, taking](const int16_t* samples, size_t count) {
        if (*taking) file->append(samples, count);
    };
    if (!device_->openCapture(keep)) {
        debugLog("recorder: no capture at 8000 Hz mono 16-bit");
        device_.reset();
        // The header create() wrote is finished with its empty data size before giving up.
        file->finish();
        return false;
    }
    file_ = std::move(file);
    taking_ = std::move(taking);
    prepared_ = true;
    return true;
}

bool AudioRecorder::record()
{
    if (!prepareToRecord()) return false;
    *taking_ = true;
    recording_ = true;
    return true;
}

void AudioRecorder::stop()
{
    if (!prepared_) return;
    // Closing waits until every captured sample is delivered, so finish() writes the size after
    // the last append.
    closeCapture();
    recording_ = false;
    prepared_ = false;
}

void AudioRecorder::closeCapture()
{
    device_->closeCapture();
    device_.reset();
    file_->finish();
    file_.reset();
    taking_.reset();
}

}  // namespace platform
