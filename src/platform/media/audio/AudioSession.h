#pragma once

#include <functional>

namespace platform {

// The application's shared audio configuration: the category (kept; a desktop routes
// nothing by it) and the microphone permission. A desktop asks no one: the answer is a
// setting (`--microphone granted|denied`, granted by default), given on a later pass of the
// run loop as a phone's would come.
class AudioSession {
public:
    enum class Category { Ambient, Playback, Record, PlayAndRecord };

    static AudioSession& shared();

    bool setCategory(Category category);
    Category category() const { return category_; }

    bool offersRecordPermissionRequest() const { return true; }
    void requestRecordPermission(std::function<void(bool granted)> answer);

    static void setMicrophoneGranted(bool granted);
    static bool microphoneGranted();

    void reset();

private:
    AudioSession() = default;
    Category category_ = Category::Ambient;
};

}  // namespace platform
