#pragma once

#include "exams/HistoryListBoard.h"

// The tests of one course with their scores, titled with the course's name; a test opens its
// result.
class HTClassDetailBoard : public HistoryListBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/exam/get_exam_record_by_course_id.action";

    void setDictTest(platform::Value record) { dictTest_ = std::move(record); }
    const platform::Value& dictTest() const { return dictTest_; }
    const platform::Value& arrayDetailTest() const { return records(); }

protected:
    const Design& design() const override;
    std::string screenTitle() const override { return dictTest_["courseName"].toText(); }
    void sendRequest() override;
    std::shared_ptr<platform::ViewController> nextScreen(const platform::Value& record) const override;

private:
    platform::Value dictTest_;
};
