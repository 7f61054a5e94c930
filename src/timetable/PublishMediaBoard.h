#pragma once

#include "core/BaseBoard.h"
#include "core/PostImage.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AudioPlayer;
class AudioRecorder;
class Button;
class PixelImageView;
class ScrollView;
class SignalButton;
class SignalTextField;
}  // namespace platform

class BaseLabel;

// The note writer for one lesson: a text, up to nine photos (uploaded first, one at a time)
// and one voice clip recorded by holding a button, published to the lesson's notes.
class PublishMediaBoard : public BaseBoard, public PostImageDelegate, public platform::ImagePickerDelegate {
public:
    static constexpr const char* kPublishPath = "app/course/add_course_note.action";
    static constexpr int kTagPublish = 9527;
    static constexpr int kPhotoTag = 9527;
    static constexpr int kMaxPhotos = 9;
    static constexpr int kMaxWidth = 640;
    static constexpr int kPictureType = 4;
    static constexpr const char* kRecordingFile = "recordTest.caf";
    // The most of the recording file that is read: over an hour of its sound (8000 two-byte
    // samples a second), longer than any voice clip a client fetches back (4 MB of AMR, some 43
    // minutes). A larger file, or anything but a plain file, is read as no recording.
    static constexpr size_t kMaxRecordingBytes = 64 * 1024 * 1024;

    PublishMediaBoard();
    ~PublishMediaBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string ADD();
    static std::string DEL();
    static std::string CAMERA();
    static std::string LIBRARY();
    static std::string CHANGE();
    static std::string DEL_VOICE();
    static std::string PLAY();

    // The lesson (a scheduled-lesson record), kept as given.
    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    const std::vector<platform::PixelImageRef>& arrayImages() const { return arrayImages_; }
    bool isVoice() const { return isVoice_; }
    bool haseVoice() const { return haseVoice_; }
    int recordSeconds() const { return recordSeconds_; }
    static std::string getVoicePath();
    // "%d''" under a minute, else "%d'%d''".
    static std::string voiceLengthText(int seconds);
    // Whole seconds of a hold: div 1000, one more above half a second.
    static int secondsOfHold(long long milliseconds) { return static_cast<int>(milliseconds / 1000 + (milliseconds % 1000 > 500)); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_PublishMediaBoard(platform::UISignal& signal);
    void handleUISignal_SignalTextField(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void uploadImageSuccess(const platform::Value& arrayPicInfo) override;
    void uploadImageFailed() override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    void loadContent();
    void loadPhotoBox(platform::View& content);
    void loadInputRow(platform::View& content, double top);
    void reloadImages();
    void addPhoto();
    void presentPicker(platform::ImagePicker::Source source);
    void changeMode();
    void checkAudioSession();
    // Hold-to-talk target actions: press, release inside, release outside (and cancelled).
    void recording();
    void stop();
    void cancel();
    void startRecording();
    void stopRecording();
    void success();
    // The recording indicator, made on first use from the bundle's animation.
    void showGif(bool show);
    void deleteVoice();
    void playRecording();
    void stopPlaying();
    void publish();
    void postImages();
    void addCourseNote(std::optional<std::string> picIds);
    void attachDoneButton(bool attach);

    platform::Value dictCourse_;
    std::vector<platform::PixelImageRef> arrayImages_;
    bool isVoice_ = false;
    bool haseVoice_ = false;
    bool isAllowRecord_ = true;
    // Whether the current hold's recorder really started: a hold without one attaches nothing.
    bool recordStarted_ = false;
    std::optional<platform::RunLoop::TimePoint> startTime_;
    int recordSeconds_ = 0;
    // From DONE until the uploads or the note request end, however they end.
    bool publishing_ = false;
    // The screen itself while its note request is out: a note once sent is not cancelled by
    // leaving the screen.
    std::shared_ptr<platform::Responder> keptForNote_;
    std::shared_ptr<PostImage> postImage_;
    std::unique_ptr<platform::AudioRecorder> audioRecorder_;
    std::unique_ptr<platform::AudioPlayer> audioPlayer_;

    std::shared_ptr<platform::SignalButton> btnDone_;
    platform::View* vi_ = nullptr;
    platform::ScrollView* scrollVPhoto_ = nullptr;
    platform::SignalButton* btnChange_ = nullptr;
    platform::SignalTextField* field_ = nullptr;
    platform::Button* btnRecording_ = nullptr;
    platform::SignalButton* imgVoiceBg_ = nullptr;
    platform::Label* timeRecording_ = nullptr;
    platform::SignalButton* btnDeleteVoice_ = nullptr;
    platform::PixelImageView* imgGif_ = nullptr;
    bool gifTried_ = false;
};
