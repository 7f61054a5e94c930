#pragma once

#include "exams/HistoryResultBoard.h"

#include <memory>
#include <string>

namespace platform {
class PieChartView;
}

// The answers to one question, title "答题情况": a pie chart of the answers given, the correct
// answer with the students who gave it, then each wrong answer (or none) with its students.
class HistoryQuestionDetailBoard : public HistoryResultBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/question/get_question_result_detail.action";
    static constexpr double kChartHeight = 220;

    platform::PieChartView* pieChart() const { return pieChart_.get(); }

protected:
    std::string screenTitle() const override { return "答题情况"; }
    void requestDetail() override;
    void loadContent() override;
    void willAppear() override;

private:
    void loadSlices();
    // One answer block at the label's y; the cursor moves to the bottom of its last name.
    void loadAnswer(const std::string& text, platform::Color color, double y, const platform::Value& group);

    std::shared_ptr<platform::PieChartView> pieChart_;
    double cursor_ = 0;
};
