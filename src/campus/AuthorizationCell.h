#pragma once

#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>

struct StudentModel;

namespace platform {
class Button;
class Control;
class SignalImageView;
class SignalLabel;
}  // namespace platform

// One student of the sign-assistant list: avatar, name and the button that shows whether the
// student holds the right; a tap on the button tells the screen the button's new state.
class AuthorizationCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Builds the row's views once; the button's place follows the row's width at that moment.
    void initSelf();
    void reloadDataWith(const StudentModel& model);

    // `isSelected`: whether the row's student holds the right (not the table's row selection).
    bool holdsRight() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    void setStudentBlock(std::function<void(bool)> block) { studentBlock_ = std::move(block); }

    platform::Button* selectBtn() const { return selectBtn_.get(); }
    platform::SignalLabel* name() const { return name_.get(); }
    platform::SignalImageView* avatar() const { return avatar_.get(); }

private:
    void selectClickBtn(platform::Control& sender);

    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::SignalLabel> name_;
    std::shared_ptr<platform::Button> selectBtn_;
    bool isSelected_ = false;
    std::function<void(bool)> studentBlock_;
};
