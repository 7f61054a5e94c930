#pragma once

#include "core/BaseBoard.h"
#include "core/RequestSubjects.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

// "我的签到": the signed-in user's courses with their missed check-ins; a touch opens a
// course into its lessons, fetched the first time, and closes it again.
class MyCheckinBoard : public BaseBoard {
public:
    static constexpr const char* kCoursesPath = "app/my/get_my_course.action";
    static constexpr const char* kSignPath = "app/my/get_my_course_sign_detail.action";
    static constexpr const char* kLoadingTip = "正在加载";
    static constexpr int kTagCourses = 9527, kTagSign = 9528;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    const platform::Value& arrayCourse() const { return arrayCourse_; }
    const platform::Value& dictSelCourse() const { return dictSelCourse_; }

    void getMyCourse();
    void getMyCourseSignDetail(const platform::Value& course);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void loadContent();

    platform::Value arrayCourse_ = platform::Value::array();
    platform::Value dictSelCourse_;
    // The course each lesson-list request was sent for: its reply opens that one.
    RequestSubjects pending_;
};
