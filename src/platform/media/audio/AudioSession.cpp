/*
 * Keeps the category and a process-wide microphone answer, true at start and after reset(); a
 * permission request reads the answer when it is made and delivers it through a post to the main
 * run loop, never before the call returns.
 */
#include "platform/media/audio/AudioSession.h"

#include "platform/base/RunLoop.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> gMicrophoneGranted{true};
}

AudioSession& AudioSession::shared()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category)
{
    category_ = category;
    return true;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer)
{
    // A null answer posts nothing.
    if (!answer) return;
    const bool granted = gMicrophoneGranted;
    RunLoop::main().post([answer = std::move(answer), granted] { answer(granted); });
}

void AudioSession::setMicrophoneGranted(bool granted) { gMicrophoneGranted = granted; }

bool AudioSession::microphoneGranted() { return gMicrophoneGranted; }

void AudioSession::reset()
{
    category_ = Category::Ambient;
    gMicrophoneGranted = true;
}

}  // namespace platform
