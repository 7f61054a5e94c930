/*
 * Plays a note's clip through numbered playbacks. Each tap or stop bumps playback_ and cancels the
 * scheduled stop, so results that arrive for an earlier playback are ignored. startPlaying takes
 * the clip from the key-file cache or from the shared fetch. clipArrived schedules the stop after
 * the note's length and hands the bytes to AudioPlayer::prepare along with decodedClip, and
 * playerReady starts the player. The stop_voice notice and the scheduled stop both go through
 * stop.
 */
#include "timetable/VoiceView.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "platform/media/audio/AmrCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UISignal.h"
#include "timetable/VoiceClipFetch.h"

using namespace platform;

namespace {

// The name of the delayed stop, used to cancel it.
constexpr const char* kScheduledStop = "stop";

// A note's clip as the player reads it: AMR decoded to WAVE, anything else as it came.
std::string decodedClip(std::string bytes)
{
    std::optional<std::string> wav = amrDataToWavData(bytes);
    // Bytes the AMR decoder does not accept are passed through unchanged.
    return wav ? std::move(*wav) : std::move(bytes);
}

}  // namespace

const ClassInfo& VoiceView::classInfo()
{
    static const ClassInfo info("VoiceView", &View::classInfo(),
                                {handler("VoiceView", &VoiceView::handleUISignal_VoiceView)});
    return info;
}

std::string VoiceView::OPERATE() { return signalName("VoiceView", "OPERATE"); }

VoiceView::VoiceView(Rect frame) : View(frame)
{
    auto bubble = BaseButton::initBaseBtn(Image::named("play_bg"), Image::named("chat_input"));
    bubble->setFrame({0, 0, 142, 31});
    bubble->setSignal(OPERATE());
    addSubview(bubble);
    imgStop_ = make<ImageView>(Rect{110, 0, 30, 31});
    imgStop_->setImageNamed("play2");
    bubble->addSubview(imgStop_);
    // The animated icon lies over the static one in the same frame; showState shows exactly one of
    // them.
    imgPlay_ = make<ImageView>(imgStop_->frame());
    imgPlay_->setAnimationImages({Image::named("play0"), Image::named("play1"), Image::named("play2")});
    imgPlay_->setAnimationDuration(1);
    imgPlay_->setHidden(true);
    imgPlay_->startAnimating();
    bubble->addSubview(imgPlay_);
    time_ = BaseLabel::initLabel("", Font::system(13), Color::rgb(137, 137, 137), TextAlignment::Left);
    // The length label sits 3 points right of the bubble and is as tall as it.
    time_->setFrame({bubble->frame().maxX() + 3, 0, 200, bubble->frame().height});
    addSubview(time_);
    // Any stop_voice notice stops this view; the observer is removed in the destructor.
    NoticeCenter::shared().addObserver(this, kStopNotice, [this](const Notice&) { stop(); });
}

VoiceView::~VoiceView() { NoticeCenter::shared().removeObserver(this); }

std::string VoiceView::cacheKey(const std::string& url)
{
    size_t slash = url.rfind('/');
    // "a/b.amr" gives "b.amr"; an address without a slash is its own key.
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

void VoiceView::loadData(Value note)
{
    dictData_ = std::move(note);
    showState();
    // A time of 12 shows as "12s".
    time_->setText(dictData_["voiceRecordTime"].toText() + "s");
}

void VoiceView::showState()
{
    imgPlay_->setHidden(!isPlay_);
    imgStop_->setHidden(isPlay_);
    if (isPlay_)
        imgPlay_->startAnimating();
    else
        imgPlay_->stopAnimating();
}

void VoiceView::handleUISignal_VoiceView(UISignal& signal)
{
    if (!signal.is(OPERATE())) return;
    isPlay_ = !isPlay_;
    // Callbacks still due for the previous playback now see a stale number and do nothing.
    ++playback_;
    showState();
    // Only the playback that scheduled a stop may be ended by it.
    RunLoop::main().cancelPerform(this, kScheduledStop);
    if (isPlay_)
        startPlaying();
    else if (audioPlayer_)
        audioPlayer_->stop();
}

void VoiceView::stop()
{
    // Calling stop while idle changes nothing, so repeated notices do nothing.
    if (!isPlay_) return;
    isPlay_ = false;
    ++playback_;
    RunLoop::main().cancelPerform(this, kScheduledStop);
    showState();
    if (audioPlayer_) audioPlayer_->stop();
}

// The cached clip at once, else the one fetch of its key (a tap while it is out starts none).
void VoiceView::startPlaying()
{
    AudioSession::shared().setCategory(AudioSession::Category::Playback);
    const std::string url = dictData_["voiceRecordUrl"].toText();
    const std::string key = cacheKey(url);
    const double length = dictData_["voiceRecordTime"].toDouble();
    // The playback number at the time of the tap travels with every callback, so stale results can
    // be told apart.
    const std::uint64_t playback = playback_;
    if (auto cached = KeyFileCache::shared().get(key)) {
        clipArrived(playback, length, std::make_shared<const std::string>(std::move(*cached)));
        return;
    }
    // The fetch callback checks the weak pointer before touching this view, which may be gone by
    // then.
    std::weak_ptr<Responder> weak = weak_from_this();
    VoiceClipFetch::shared().fetch(url, key, [weak, this, playback, length](std::shared_ptr<const std::string> bytes) {
        if (auto alive = weak.lock()) clipArrived(playback, length, std::move(bytes));
    });
}

void VoiceView::clipArrived(std::uint64_t playback, double length, std::shared_ptr<const std::string> bytes)
{
    // A result for a playback that was already stopped or restarted is dropped.
    if (playback != playback_) return;
    // The stop keeps the view until it runs, as a row may leave the table while its clip plays.
    auto self = std::static_pointer_cast<VoiceView>(shared_from_this());
    RunLoop::main().performAfter(self, kScheduledStop, Value(), platform::seconds(length),
                                 [self](const Value&) { self->stop(); });
    if (!bytes) {
        // A failed fetch leaves no player, yet the view shows the playing state until the
        // scheduled stop fires.
        audioPlayer_.reset();
        return;
    }
    std::weak_ptr<Responder> weak = self;
    // decodedClip is handed to prepare, which applies it to the bytes; the callback goes through a
    // weak pointer, like the fetch's.
    AudioPlayer::prepare(*bytes, decodedClip, [weak, this, playback](std::unique_ptr<AudioPlayer> player) {
        if (auto alive = weak.lock()) playerReady(playback, std::move(player));
    });
}

void VoiceView::playerReady(std::uint64_t playback, std::unique_ptr<AudioPlayer> player)
{
    if (playback != playback_) return;
    audioPlayer_ = std::move(player);
    // A null player from prepare leaves the view showing the playing state until the scheduled
    // stop.
    if (audioPlayer_) audioPlayer_->play();
}
