#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

// "加好友": the classmates of a lesson, or all of the user's classmates, four to a row, each
// opening the user's home page.
class StudentListBoard : public BaseBoard {
public:
    static constexpr const char* kLessonPath = "app/course/get_classmate_list.action";
    static constexpr const char* kAllPath = "app/friend/get_classmate_student.action";
    static constexpr int kTagLesson = 9527, kTagAll = 9528;
    static constexpr double kRowHeight = 80;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DETAIL();
    static std::string ADD();

    // The lesson (a scheduled-lesson record), kept as given.
    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    // True: all of the user's classmates rather than one lesson's.
    void setIsSearchClassmate(bool all) { isSearchClassmate_ = all; }
    bool isSearchClassmate() const { return isSearchClassmate_; }

    const platform::Value& arrayStudent() const { return arrayStudent_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_StudentListBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }

private:
    void loadContent();
    void getStudentList();
    void getClassmateList();
    void openUser(const platform::Value& user);

    platform::Value dictCourse_;
    bool isSearchClassmate_ = false;
    platform::Value arrayStudent_ = platform::Value::array();
};
