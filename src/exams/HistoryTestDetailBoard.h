#pragma once

#include "exams/HistoryResultBoard.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class LineChartView;
}

// The result of one test, title "测验情况": a line chart of how many students answered each
// question, then the students in five score bands. Opened from a test of a course, or at the
// end of a test run with the run's examRecordId.
class HistoryTestDetailBoard : public HistoryResultBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/exam/get_exam_result_detail.action";
    // The server needs a moment after a run ends before the result is ready.
    static constexpr double kRequestDelay = 3.0;

    void setStrExamRecordId(std::string id) { strExamRecordId_ = std::move(id); }
    const std::optional<std::string>& strExamRecordId() const { return strExamRecordId_; }

    platform::LineChartView* lineChartView() const { return lineChartView_.get(); }

    void getTestDetail();
    void handleRequest(platform::FormRequest& request) override;

protected:
    std::string screenTitle() const override { return "测验情况"; }
    void requestDetail() override;
    void loadContent() override { loadPieChart(); }

private:
    void loadPieChart();
    void loadUserPoints();
    void loadUsers(const std::string& title, const platform::Value& users, platform::Color color);

    std::optional<std::string> strExamRecordId_;
    std::shared_ptr<platform::LineChartView> lineChartView_;
    double cursor_ = 0;
    // The screen itself while its request is out: the request goes out when it is due even
    // after the teacher has left, and must not be cancelled by the screen going away.
    std::shared_ptr<void> heldForReply_;
};
