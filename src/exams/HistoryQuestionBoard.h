#pragma once

#include "exams/HistoryListBoard.h"

// The courses that have question records, made from "Main" and pushed by the menu; a course
// opens its questions.
class HistoryQuestionBoard : public HistoryListBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/question/get_course_list4_question_record.action";

    const platform::Value& arrayQuestion() const { return records(); }

protected:
    const Design& design() const override;
    std::string screenTitle() const override { return "历史提问"; }
    void sendRequest() override;
    std::shared_ptr<platform::ViewController> nextScreen(const platform::Value& record) const override;
};
