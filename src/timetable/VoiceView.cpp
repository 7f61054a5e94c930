#include "timetable/VoiceView.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "platform/media/AmrCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr const char* kScheduledStop = "stop";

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
    imgPlay_ = make<ImageView>(imgStop_->frame());
    imgPlay_->setAnimationImages({Image::named("play0"), Image::named("play1"), Image::named("play2")});
    imgPlay_->setAnimationDuration(1);
    imgPlay_->setHidden(true);
    imgPlay_->startAnimating();
    bubble->addSubview(imgPlay_);
    time_ = BaseLabel::initLabel("", Font::system(13), Color::rgb(137, 137, 137), TextAlignment::Left);
    time_->setFrame({bubble->frame().maxX() + 3, 0, 200, bubble->frame().height});
    addSubview(time_);
    NoticeCenter::shared().addObserver(this, kStopNotice, [this](const Notice&) { stop(); });
}

VoiceView::~VoiceView() { NoticeCenter::shared().removeObserver(this); }

std::string VoiceView::cacheKey(const std::string& url)
{
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

void VoiceView::loadData(Value note)
{
    dictData_ = std::move(note);
    showState();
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
    if (!isPlay_) return;
    isPlay_ = false;
    RunLoop::main().cancelPerform(this, kScheduledStop);
    showState();
    if (audioPlayer_) audioPlayer_->stop();
}

// The cached clip, else one download kept under its key (a failed one keeps nothing).
std::string VoiceView::clipData(const std::string& url)
{
    const std::string key = cacheKey(url);
    KeyFileCache& cache = KeyFileCache::shared();
    if (auto cached = cache.get(key)) return *cached;
    FormRequest::BlockingReply reply = FormRequest::blockingGet(url, TransferLimits::kVoiceClipBytes);
    if (!reply.succeeded) {
        cache.remove(key);
        return {};
    }
    cache.set(key, reply.data);
    return reply.data;
}

void VoiceView::startPlaying()
{
    AudioSession::shared().setCategory(AudioSession::Category::Playback);
    std::string data = clipData(dictData_["voiceRecordUrl"].toText());
    std::optional<std::string> wav = amrDataToWavData(data);
    audioPlayer_ = AudioPlayer::withData(wav ? *wav : data);
    if (audioPlayer_) audioPlayer_->play();
    // The stop keeps the view until it runs, as a row may leave the table while its clip plays.
    auto self = std::static_pointer_cast<VoiceView>(shared_from_this());
    RunLoop::Duration length = platform::seconds(dictData_["voiceRecordTime"].toDouble());
    RunLoop::main().performAfter(self, kScheduledStop, Value(), length,
                                 [self](const Value&) { self->stop(); });
}
