#pragma once

#include "exams/HistoryListBoard.h"

// The questions put in one course with their answer counts, titled with the course's name; a
// question opens its answers.
class HQClassDetailBoard : public HistoryListBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/question/get_question_record_by_course_id.action";

    void setDict(platform::Value record) { dict_ = std::move(record); }
    const platform::Value& dict() const { return dict_; }
    const platform::Value& arrayQuestion() const { return records(); }

protected:
    const Design& design() const override;
    std::string screenTitle() const override { return dict_["courseName"].toText(); }
    void sendRequest() override;
    std::shared_ptr<platform::ViewController> nextScreen(const platform::Value& record) const override;

private:
    platform::Value dict_;
};
