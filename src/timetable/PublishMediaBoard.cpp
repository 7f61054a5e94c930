/*
 * Runs the screen that writes a lesson note from text, picked photos and a voice clip recorded
 * while a button is held, and publishes it. Signals from its buttons, the navigation bar and the
 * text field reach the handlers registered in classInfo; DONE calls publish, which uploads any
 * photos through PostImage first and sends the note once their ids come back. A hold is timed with
 * startTime_, and the kept clip is read, converted to AMR and attached when the note is sent.
 * publishing_ blocks a second publish, and keptForNote_ keeps the screen alive until the note's
 * reply.
 */
#include "timetable/PublishMediaBoard.h"

#include "core/BaseButton.h"
#include "core/PhotoStrip.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/media/audio/AmrCodec.h"
#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioRecorder.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/net/FormRequest.h"
#include "platform/gfx/GifFile.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/SignalActionSheet.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

#include <chrono>
#include <cstdio>

using namespace platform;

namespace {

const Color kMediaBorder = Color::rgb(212, 212, 212);
const char* kMicrophoneAlert = "Velmora需要访问您的麦克风。\n请启用麦克风-设置/隐私/麦克风";

// The note request's reply rules; failures are shown as an alert carrying the reply's message.
const ReplyHandler::Rules kPublishMediaReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                  ReplyHandler::Rules::Pass110::Never,
                                                  ReplyHandler::Rules::FailureTip::Message};

std::shared_ptr<SignalButton> signalButton(Rect frame, const std::string& signal)
{
    auto button = make<SignalButton>(frame);
    button->setSignal(signal);
    return button;
}

std::string trimmedOfSpacesAndTabs(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Only spaces and tabs are cut from both ends: "  a b\t" gives "a b", and text of nothing but
    // those gives empty, which publish treats as no text.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const ClassInfo& PublishMediaBoard::classInfo()
{
    // Each handler is keyed by the class whose signals it takes: the board's own buttons, the
    // screen lifecycle, the navigation bar and the text field.
    static const ClassInfo info("PublishMediaBoard", &BaseBoard::classInfo(),
                                {
                                    handler("PublishMediaBoard", &PublishMediaBoard::handleUISignal_PublishMediaBoard),
                                    handler("ScreenBoard", &PublishMediaBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &PublishMediaBoard::handleUISignal_NaviBar),
                                    handler("SignalTextField", &PublishMediaBoard::handleUISignal_SignalTextField),
                                });
    return info;
}

// Signal names scoped to this class, matched in handleUISignal_PublishMediaBoard.
std::string PublishMediaBoard::DONE() { return signalName("PublishMediaBoard", "DONE"); }
std::string PublishMediaBoard::ADD() { return signalName("PublishMediaBoard", "ADD"); }
std::string PublishMediaBoard::DEL() { return signalName("PublishMediaBoard", "DEL"); }
std::string PublishMediaBoard::CAMERA() { return signalName("PublishMediaBoard", "CAMERA"); }
std::string PublishMediaBoard::LIBRARY() { return signalName("PublishMediaBoard", "LIBRARY"); }
std::string PublishMediaBoard::CHANGE() { return signalName("PublishMediaBoard", "CHANGE"); }
std::string PublishMediaBoard::DEL_VOICE() { return signalName("PublishMediaBoard", "DEL_VOICE"); }
std::string PublishMediaBoard::PLAY() { return signalName("PublishMediaBoard", "PLAY"); }

PublishMediaBoard::PublishMediaBoard() = default;

PublishMediaBoard::~PublishMediaBoard()
{
    // A recording or playback still running when the screen is destroyed is stopped here.
    stopRecording();
    stopPlaying();
}

std::string PublishMediaBoard::getVoicePath() { return AppPaths::documentsDir() + "/" + kRecordingFile; }

std::string PublishMediaBoard::voiceLengthText(int seconds)
{
    char text[32];
    // Minutes show only from 60 seconds on: 42 gives 42'' and 75 gives 1'15''.
    if (seconds / 60 == 0)
        std::snprintf(text, sizeof text, "%d''", seconds % 60);
    else
        std::snprintf(text, sizeof text, "%d'%d''", seconds / 60, seconds % 60);
    return text;
}

// ---- lifecycle ----

void PublishMediaBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // Views are built once on CREATE_VIEWS; appearing and disappearing only move the done button
    // and stop audio, so the content survives being covered.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("新建笔记");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        attachDoneButton(true);
    } else if (signal.is(WILL_DISAPPEAR())) {
        attachDoneButton(false);
        stopPlaying();
        stopRecording();
    }
}

void PublishMediaBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

void PublishMediaBoard::handleUISignal_SignalTextField(UISignal& signal)
{
    if (signal.is(SignalTextField::WILL_ACTIVE()) && myScrollView) myScrollView->setContentOffset({0, 90}, true);
}

void PublishMediaBoard::attachDoneButton(bool attach)
{
    if (!attach) {
        // The button only leaves the bar; btnDone_ still holds it, so the next appearance adds the
        // same one back.
        if (btnDone_) btnDone_->removeFromSuperview();
        return;
    }
    if (!btnDone_) {
        // Made once, 50 wide at the bar's right end, so x is the screen width minus 50.
        btnDone_ = signalButton({MainScreen::width() - 50, 0, 50, 44}, DONE());
        btnDone_->setTitle("完成");
        btnDone_->setTitleColor(Color::rgb(255, 255, 1));
    }
    if (NaviBar* bar = naviBar()) bar->addSubview(btnDone_);
}

// ---- signals ----

void PublishMediaBoard::handleUISignal_PublishMediaBoard(UISignal& signal)
{
    if (signal.is(DONE())) {
        publish();
    } else if (signal.is(ADD())) {
        addPhoto();
    } else if (signal.is(DEL())) {
        // The source button's place in the photo strip picks the photo to drop; a negative index
        // means none matched and nothing changes.
        int index = PhotoStrip::indexOf(dynamic_cast<View*>(signal.source()), arrayImages_.size());
        if (index >= 0) {
            arrayImages_.erase(arrayImages_.begin() + index);
            reloadImages();
        }
    } else if (signal.is(LIBRARY())) {
        presentPicker(ImagePicker::Source::PhotoLibrary);
    } else if (signal.is(CAMERA())) {
        presentPicker(ImagePicker::Source::Camera);
    } else if (signal.is(CHANGE())) {
        changeMode();
    } else if (signal.is(DEL_VOICE())) {
        deleteVoice();
    } else if (signal.is(PLAY())) {
        playRecording();
    }
}

// ---- photos ----

void PublishMediaBoard::addPhoto()
{
    // At kMaxPhotos photos the sheet is not shown at all.
    if (arrayImages_.size() >= kMaxPhotos) {
        ToastCenter::shared().showMessage("您最多可以同时上传9张照片");
        return;
    }
    auto sheet = make<SignalActionSheet>("请选择操作");
    sheet->addButton("拍照", CAMERA());
    sheet->addButton("从相册选择", LIBRARY());
    sheet->addCancelButton("取消");
    sheet->showIn(view());
}

void PublishMediaBoard::presentPicker(ImagePicker::Source source)
{
    auto picker = make<ImagePicker>();
    picker->setSourceType(source);
    // The board is the picker's delegate, so picking and cancelling come back through the two
    // methods below, each of which dismisses the picker.
    picker->setDelegate(this);
    present(picker, true);
}

void PublishMediaBoard::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    PhotoStrip::addPicked(arrayImages_, original);
    reloadImages();
    dismiss(true);
}

void PublishMediaBoard::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

void PublishMediaBoard::reloadImages()
{
    // Rebuilds the strip from arrayImages_ with a DEL button per photo; before the photo box
    // exists it does nothing.
    if (scrollVPhoto_) PhotoStrip::rebuild(*scrollVPhoto_, arrayImages_, DEL());
}

// ---- voice ----

void PublishMediaBoard::changeMode()
{
    // The field and the record button share one frame, so switching mode shows exactly one of
    // them.
    isVoice_ = !isVoice_;
    btnChange_->setImageNamed(isVoice_ ? "btn_keyboard" : "btn_voice");
    if (isVoice_) {
        // Entering voice mode asks for microphone permission where the system still offers the
        // request, and closes the keyboard.
        checkAudioSession();
        field_->resignFirstResponder();
    }
    field_->setHidden(isVoice_);
    btnRecording_->setHidden(!isVoice_);
}

void PublishMediaBoard::checkAudioSession()
{
    AudioSession& session = AudioSession::shared();
    if (!session.offersRecordPermissionRequest()) return;
    std::weak_ptr<Responder> weak = weak_from_this();
    session.requestRecordPermission([this, weak](bool granted) {
        // The weak pointer stops a late answer from writing to a screen already gone;
        // isAllowRecord_ starts true, so recording is tried until a refusal arrives.
        if (weak.lock()) isAllowRecord_ = granted;
    });
}

void PublishMediaBoard::recording()
{
    // Cleared first so a refused hold leaves no start time and the following stop or cancel
    // returns at once.
    startTime_.reset();
    if (!isAllowRecord_) {
        AlertBox::showMessage(kMicrophoneAlert);
        return;
    }
    showGif(true);
    startTime_ = RunLoop::main().now();
    startRecording();
}

void PublishMediaBoard::startRecording()
{
    // The previous recorder is released before the new one is opened on the same path.
    audioRecorder_.reset();
    AudioSession::shared().setCategory(AudioSession::Category::Record);
    audioRecorder_ = std::make_unique<AudioRecorder>(getVoicePath(), RecordSettings{});
    // False if either preparing or starting fails.
    recordStarted_ = audioRecorder_->prepareToRecord() && audioRecorder_->record();
    if (!recordStarted_) debugLog("note recording did not start\n");
}

void PublishMediaBoard::stopRecording()
{
    if (audioRecorder_) audioRecorder_->stop();
}

void PublishMediaBoard::stop()
{
    if (!startTime_) return;
    showGif(false);
    stopRecording();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(RunLoop::main().now() - *startTime_).count();
    startTime_.reset();
    // Holds under half a second and holds whose recorder never started are dropped. 1800 ms gives
    // 1 + (800 > 500) = 2 seconds; 1500 ms gives 1.
    if (elapsed < 500 || !recordStarted_) return;
    recordSeconds_ = secondsOfHold(elapsed);
    success();
}

void PublishMediaBoard::cancel()
{
    // A release outside or a cancelled touch ends the recording without keeping it: no length is
    // stored and the voice row does not appear.
    if (!startTime_) return;
    startTime_.reset();
    showGif(false);
    stopRecording();
}

// Without the resource, or with a single frame, recording goes on with no indicator.
void PublishMediaBoard::showGif(bool show)
{
    // gifTried_ limits the bundle read to one attempt; after a failed load later calls change
    // nothing.
    if (!imgGif_ && !gifTried_) {
        gifTried_ = true;
        std::optional<GifFile> gif;
        if (auto path = Bundle::pathFor("recording", "gif")) gif = GifFile::read(*path);
        if (gif && gif->frames().size() > 1) {
            imgGif_ = view()->addSubview(make<PixelImageView>(Rect{80, 10, 160, 160}));
            imgGif_->setAnimationFrames(gif->frames(), gif->duration());
            imgGif_->startAnimating();
            auto label = imgGif_->addSubview(make<Label>(Rect{0, 130, 160, 20}));
            label->setText("松开停止录音");
            label->setFont(Font::boldSystem(15));
            label->setTextColor(Color::rgb(187, 187, 187));
            label->setTextAlignment(TextAlignment::Center);
        }
    }
    if (imgGif_) imgGif_->setHidden(!show);
}

void PublishMediaBoard::success()
{
    // The voice row is built on the first kept recording and reused after; later recordings only
    // update its length text.
    if (!imgVoiceBg_) {
        View* content = myScrollView.get();
        imgVoiceBg_ = content->addSubview(signalButton({20, 200, 173, 50}, PLAY()));
        imgVoiceBg_->setImageNamed("voice_bg");
        auto wave = imgVoiceBg_->addSubview(make<ImageView>(Rect{30, 0, 17, 50}));
        wave->setImageNamed("voice_wave");
        timeRecording_ = imgVoiceBg_->addSubview(make<Label>(Rect{30 + 17 + 15, 0, 200, 50}));
        timeRecording_->setFont(Font::boldSystem(18));
        timeRecording_->setTextColor(Color::white());
        btnDeleteVoice_ = content->addSubview(signalButton({20 + 173, 200, 120, 50}, DEL_VOICE()));
        btnDeleteVoice_->setTitle("删除语言");
        btnDeleteVoice_->setTitleColor(Color::rgb(243, 155, 10));
        btnDeleteVoice_->setTitleFont(Font::boldSystem(18));
    }
    timeRecording_->setText(voiceLengthText(recordSeconds_));
    imgVoiceBg_->setHidden(false);
    btnDeleteVoice_->setHidden(false);
    // While a clip is kept the mode switch and the record button are hidden, so another clip needs
    // DEL_VOICE first.
    btnChange_->setHidden(true);
    btnRecording_->setHidden(true);
    haseVoice_ = true;
}

void PublishMediaBoard::deleteVoice()
{
    // Only the flag and the views change; the file is left where it is, and addCourseNote reads it
    // only while haseVoice_ is set.
    haseVoice_ = false;
    if (imgVoiceBg_) imgVoiceBg_->setHidden(true);
    if (btnDeleteVoice_) btnDeleteVoice_->setHidden(true);
    btnChange_->setHidden(false);
    btnRecording_->setHidden(false);
}

void PublishMediaBoard::playRecording()
{
    // A new player is made on each tap; when none is made, nothing plays.
    AudioSession::shared().setCategory(AudioSession::Category::Playback);
    audioPlayer_ = AudioPlayer::withContentsOfFile(getVoicePath(), kMaxRecordingBytes);
    if (audioPlayer_) audioPlayer_->play();
}

void PublishMediaBoard::stopPlaying()
{
    if (audioPlayer_) audioPlayer_->stop();
    audioPlayer_.reset();
}

// ---- publishing ----

void PublishMediaBoard::publish()
{
    // A publish already under way ignores another DONE.
    if (publishing_) return;
    // A note needs a kept clip or text with more than spaces and tabs; photos alone are refused.
    if (!haseVoice_ && trimmedOfSpacesAndTabs(field_->text()).empty()) {
        AlertBox::showMessage("请输入笔记说明或者录音");
        return;
    }
    publishing_ = true;
    // With no photos the note goes at once without picIds; with photos it waits for
    // uploadImageSuccess.
    if (arrayImages_.empty())
        addCourseNote(std::nullopt);
    else
        postImages();
}

void PublishMediaBoard::postImages()
{
    // One PostImage is made and reused; the board is its main controller and receives the two
    // upload callbacks.
    if (!postImage_) postImage_ = PostImage::create();
    postImage_->setType(kPictureType);
    postImage_->setMainCtrl(this);
    postImage_->setArrayImages(arrayImages_);
    postImage_->postImages();
}

void PublishMediaBoard::uploadImageSuccess(const Value& arrayPicInfo)
{
    std::string ids;
    // The uploaded pictures' ids are joined with commas: ids 3 and 7 give "3,7".
    for (size_t i = 0; i < arrayPicInfo.count(); ++i) ids += (i ? "," : "") + arrayPicInfo.at(i)["id"].toText();
    addCourseNote(ids);
}

void PublishMediaBoard::uploadImageFailed()
{
    debugLog("note pictures not uploaded\n");
    // Clearing the guard lets DONE try again; no note is sent.
    publishing_ = false;
}

void PublishMediaBoard::addCourseNote(std::optional<std::string> picIds)
{
    ServerRequest request = ServerRequest::signedIn(this, kPublishPath);
    // The ids come from the lesson record given through setDictCourse; content is the field's raw
    // text, not the trimmed one.
    request.field("courseId", dictCourse_["courseId"]).field("courseSchedId", dictCourse_["id"]).field("content", field_->text());
    // A recording that never made a file sends the note without voice.
    std::optional<std::string> voice;
    if (haseVoice_)
        if (auto caf = FileIo::readAtMost(getVoicePath(), kMaxRecordingBytes)) voice = cafDataToAmrData(*caf, 1, 16);
    if (voice && !voice->empty()) {
        request.file(*voice);
        request.field("voiceTime", std::to_string(recordSeconds_));
    }
    if (picIds) request.field("picIds", *picIds);
    request.send(kTagPublish);
    // Set after sending, so the screen lives until handleRequest runs even when it has been
    // popped.
    keptForNote_ = sharedFrom<Responder>(this);
}

// The note's reply.
void PublishMediaBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kPublishMediaReplyRules);
    // A pending outcome leaves keptForNote_ in place; only a final reply releases it.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // A screen left meanwhile goes once this reply is handled.
    auto kept = std::move(keptForNote_);
    publishing_ = false;
    // The toast and the pop need both a succeeded reply and the note's tag; failures are left to
    // ReplyHandler's alert rule.
    if (reply.succeeded() && reply.tag == kTagPublish) {
        ToastCenter::shared().showMessage("发布成功");
        // Only closes itself: a screen left already must not take the one now in front with it.
        if (BoardStack* own = stack(); own && own->topViewController() == this) own->pop(true);
    }
}

// ---- layout ----

void PublishMediaBoard::loadContent()
{
    // The scroll view is the view's size less 64 at the bottom; every row after it is placed under
    // the one before.
    myScrollView = make<SignalScrollView>(Rect{0, 0, view()->width(), view()->height() - 64});
    view()->addSubview(myScrollView);
    loadPhotoBox(*myScrollView);
    // Everything below hangs from the photo box's bottom at 145: divider at 155, caption from 161
    // to 181, input row from 201, and the publish button 30 under the record button, at 273.
    const double boxBottom = vi_->frame().maxY();
    auto divider = myScrollView->addSubview(make<View>(Rect{0, boxBottom + 10, MainScreen::width(), 1}));
    divider->setBackgroundColor(Color::rgb(190, 190, 190));
    auto caption = myScrollView->addSubview(make<Label>(Rect{20, boxBottom + 11 + 5, 200, 20}));
    caption->setText("添加笔记说明(文字或者语音)");
    caption->setFont(Font::system(15));
    caption->setTextColor(Color::black());
    loadInputRow(*myScrollView, caption->frame().maxY() + 20);
    auto publishButton = BaseButton::initBaseBtn(Image::named("btn_green"), Image::named("btn_green_pre"), "发 布",
                                                 Color::white(), Font::boldSystem(22));
    // Placed from the hidden record button, which shares the field's frame.
    publishButton->setFrame({10, btnRecording_->frame().maxY() + 30, 300, 40});
    publishButton->setSignal(DONE());
    myScrollView->addSubview(publishButton);
}

void PublishMediaBoard::loadPhotoBox(View& content)
{
    vi_ = content.addSubview(make<View>(Rect{10, 20, 300, 125}));
    vi_->setBackgroundColor(Color::white());
    vi_->setBorderWidth(1);
    vi_->setBorderColor(kMediaBorder);
    auto add = vi_->addSubview(signalButton({0, 0, 45, 45}, ADD()));
    add->setImageNamed("post_add_btn");
    // The icon and the caption both send ADD, so a tap on either starts adding a photo.
    auto caption = vi_->addSubview(signalButton({45 + 15, 0, 200, 45}, ADD()));
    caption->setTitle("添加笔记图片");
    caption->setTitleFont(Font::system(20));
    caption->setTitleColor(Color::black());
    caption->setContentHorizontalAlignment(HorizontalAlignment::Left);
    auto divider = vi_->addSubview(make<View>(Rect{0, 44.5, vi_->width(), 0.5}));
    divider->setBackgroundColor(kMediaBorder);
    // The photo strip fills the box under the header divider, 80 tall and inset 1 on each side.
    scrollVPhoto_ = vi_->addSubview(make<ScrollView>(Rect{1, 45, vi_->width() - 2, 80}));
}

void PublishMediaBoard::loadInputRow(View& content, double top)
{
    btnChange_ = content.addSubview(signalButton({15, top, 44, 44}, CHANGE()));
    btnChange_->setImageNamed("btn_voice");
    // The field and the record button share this frame, right of the mode button: x = 15 + 44 + 10
    // = 69.
    const Rect input{btnChange_->frame().maxX() + 10, top + 2, 240, 40};
    field_ = content.addSubview(make<SignalTextField>(input));
    field_->setBackground(Image::named("field_bg1"));
    field_->setClearButtonMode(ViewMode::WhileEditing);
    field_->setLeftView(make<View>(Rect{0, 0, 15, 40}), ViewMode::Always);
    btnRecording_ = content.addSubview(make<Button>(input));
    btnRecording_->setTitleFont(Font::boldSystem(16));
    btnRecording_->setTitle("按住说话");
    btnRecording_->setTitleColor(Color::rgb(70, 173, 28));
    btnRecording_->setTitle("松开停止录音", StateHighlighted);
    btnRecording_->setTitleColor(Color::white(), StateHighlighted);
    btnRecording_->setBackgroundImageNamed("btn_recording");
    btnRecording_->setBackgroundImageNamed("btn_recording_pre", StateHighlighted);
    // Press starts a recording, release inside keeps it, release outside or cancel drops it; the
    // three targets pair with recording, stop and cancel.
    btnRecording_->addTarget(this, &PublishMediaBoard::recording, TouchDown);
    btnRecording_->addTarget(this, &PublishMediaBoard::stop, TouchUpInside);
    // A press the system cancels ends as a release outside.
    btnRecording_->addTarget(this, &PublishMediaBoard::cancel, TouchUpOutside | TouchCancel);
    // Hidden at first: the screen opens in text mode, matching isVoice_ being false.
    btnRecording_->setHidden(true);
}
