#pragma once

#include "exams/HistoryCell.h"

// A course with question records: its name, its course number and how many questions it put.
class HistoryQuestionCell : public HistoryCell {
public:
    HistoryQuestionCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kRowHeight = 95;

    void loadContent(const platform::Value& record) override;

    std::shared_ptr<platform::SignalLabel> name, classroom, total;
};
