#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class SignalImageView;
}  // namespace platform

// One course of the own check-in record: name, teacher, classroom, months and missed
// check-ins, and, while open, a box of its lessons five to a line, each with its month and day
// over a present or absent mark. Laid out for a 320-point screen.
class MyCheckinCell : public platform::TableViewCell {
public:
    static constexpr int kPerLine = 5;
    static constexpr double kLineHeight = 45;
    static constexpr double kClosedHeight = 48;
    static constexpr double kOpenBase = 58;

    using TableViewCell::TableViewCell;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The height of a row showing this course.
    static double rowHeight(const platform::Value& course);
    // "yyyyMMdd" as "yyyy.MM"; a shorter text gives the characters it has.
    static std::string getTime(const std::string& date);
    // A lesson's "MM.dd" from its "yyyyMMdd" day.
    static std::string monthDay(const std::string& day);

    void initSelf();
    void setDictCourse(platform::Value course) { dictCourse_ = std::move(course); }
    const platform::Value& dictCourse() const { return dictCourse_; }
    void load() override;

    platform::Label* name() const { return name_.get(); }
    platform::Label* teacher() const { return teacher_.get(); }
    platform::Label* classroom() const { return classroom_.get(); }
    platform::Label* time() const { return time_.get(); }
    platform::Label* countUncheck() const { return countUncheck_.get(); }
    platform::View* viewCheckin() const { return viewCheckin_.get(); }
    // The lesson slots made so far.
    size_t slotCount() const { return slots_.size(); }
    platform::Label* date(size_t i) const { return slots_.at(i).date.get(); }
    platform::SignalImageView* imgStatus(size_t i) const { return slots_.at(i).imgStatus.get(); }
    platform::SignalImageView* line(size_t i) const { return slots_.at(i).line.get(); }

private:
    struct Slot {
        std::shared_ptr<platform::Label> date;
        std::shared_ptr<platform::SignalImageView> imgStatus;
        std::shared_ptr<platform::SignalImageView> line;
    };
    Slot& slot(size_t i);
    void hideSlots();
    void showLessons(const platform::Value& lessons);
    void showLine(size_t r);
    void showLesson(size_t i, const platform::Value& lesson);

    platform::Value dictCourse_;
    std::shared_ptr<platform::Label> name_, teacher_, classroom_, time_, countUncheck_;
    std::shared_ptr<platform::View> viewCheckin_;
    std::vector<Slot> slots_;
};
