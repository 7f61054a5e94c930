#pragma once

#include "exams/HistoryCell.h"

// A question put in a course: its name, the day, the share of correct answers and how many
// students answered correctly, wrongly and not at all.
class HQClassDetailCell : public HistoryCell {
public:
    HQClassDetailCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kRowHeight = 125;

    void loadContent(const platform::Value& record) override;

    std::shared_ptr<platform::SignalLabel> name, date, lbRate, lbRight, lbWrong, undo;
};
