#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// A teacher's page, made from "Main" and opened from the school colleagues. For now it keeps
// the teacher's row it was given and shows the back button; the page itself comes with the
// people feature.
class TeacherHomePageViewController : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDictTeacher(platform::Value teacher) { dictTeacher_ = std::move(teacher); }
    const platform::Value& dictTeacher() const { return dictTeacher_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value dictTeacher_;
};
