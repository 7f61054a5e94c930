#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

// The player of a note's voice clip: a bar with the clip's length in seconds. For now it only
// shows the length; playing the clip comes with the voice feature.
class VoiceView : public platform::View {
public:
    explicit VoiceView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The whole note (`voiceRecordTime`, `voiceRecordUrl`).
    void loadData(platform::Value note);
    const platform::Value& note() const { return note_; }
    platform::Label* timeLabel() const { return time_.get(); }

private:
    platform::Value note_;
    std::shared_ptr<platform::Label> time_;
};
