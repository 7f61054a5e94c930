#include "timetable/VoiceView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

VoiceView::VoiceView(Rect frame) : View(frame)
{
    auto bar = make<ImageView>(Rect{0, 0, 173, frame.height});
    bar->setImageNamed("voice_bg");
    bar->setContentMode(ContentMode::ScaleToFill);
    addSubview(bar);
    auto wave = make<ImageView>(Rect{10, 0, 17, frame.height});
    wave->setImageNamed("voice_wave");
    addSubview(wave);
    time_ = make<Label>(Rect{180, 0, 60, frame.height});
    time_->setFont(Font::system(14));
    time_->setTextColor(Color::rgb(137, 137, 137));
    addSubview(time_);
}

const ClassInfo& VoiceView::classInfo()
{
    static const ClassInfo info("VoiceView", &View::classInfo());
    return info;
}

void VoiceView::loadData(Value note)
{
    note_ = std::move(note);
    time_->setText(note_["voiceRecordTime"].toText() + "s");
}
