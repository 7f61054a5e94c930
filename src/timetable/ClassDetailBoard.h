#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// The detail of one lesson, opened from the day's timetable. For now the lesson's name as title,
// the back button and the lesson it was given; notes, counters and rating come with the lesson
// detail feature.
class ClassDetailBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The lesson (a scheduled-lesson record), kept as given.
    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value dictCourse_;
};
