#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// The classmates of a lesson, to add as friends. For now the title, the back button and the
// lesson it was given; the list comes with the classmates feature.
class StudentListBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The lesson (a scheduled-lesson record), kept as given.
    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    // True: all of the user's classmates rather than one lesson's.
    void setIsSearchClassmate(bool all) { isSearchClassmate_ = all; }
    bool isSearchClassmate() const { return isSearchClassmate_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value dictCourse_;
    bool isSearchClassmate_ = false;
};
