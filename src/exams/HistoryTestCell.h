#pragma once

#include "exams/HistoryCell.h"

// A course with test records: its name, its course number and how many tests it held.
class HistoryTestCell : public HistoryCell {
public:
    HistoryTestCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kRowHeight = 86;

    void loadContent(const platform::Value& record) override;

    std::shared_ptr<platform::SignalLabel> name, classroom, total;
};
