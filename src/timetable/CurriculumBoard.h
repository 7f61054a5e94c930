#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// A teacher's course page; the menu opens it on the user's own record. For now the back button
// and the record it was given; the page draws its own bar and lists the courses with the
// timetable feature.
class CurriculumBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDictUser(platform::Value user) { dictUser_ = std::move(user); }
    const platform::Value& dictUser() const { return dictUser_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value dictUser_;
};
