#pragma once

#include "exams/HistoryListBoard.h"

// The courses that have test records, made from "Main" and pushed by the menu; a course opens
// its tests.
class HistoryTestBoard : public HistoryListBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/exam/get_course_list4_exam_record.action";

    const platform::Value& arrayTest() const { return records(); }

protected:
    const Design& design() const override;
    std::string screenTitle() const override { return "历史测验"; }
    void sendRequest() override;
    std::shared_ptr<platform::ViewController> nextScreen(const platform::Value& record) const override;
};
