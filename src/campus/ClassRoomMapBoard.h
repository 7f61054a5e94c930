#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// The map of one lesson's classroom. For now the title, the back button and the lesson it was
// given; the map and its pin come with the classroom feature.
class ClassRoomMapBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The lesson (a scheduled-lesson record), kept as given.
    void setClassRoomDict(platform::Value lesson) { classRoomDict_ = std::move(lesson); }
    const platform::Value& classRoomDict() const { return classRoomDict_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value classRoomDict_;
};
