#pragma once

#include "exams/HistoryCell.h"

namespace platform {
class Button;
}

// A test of a course: its name on a tag, the highest, lowest and average scores and the
// number of questions.
class HTClassDetailCell : public HistoryCell {
public:
    HTClassDetailCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kRowHeight = 90;

    void loadContent(const platform::Value& record) override;

    std::shared_ptr<platform::Button> name;
    std::shared_ptr<platform::SignalLabel> high, low, avg, totel;
};
