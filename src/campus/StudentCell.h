#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <array>
#include <memory>

namespace platform {
class SignalButton;
class SignalImageView;
class SignalLabel;
}  // namespace platform

// One row of the classmates grid: four users side by side, each a button over an avatar and
// a name, with a mark telling whether the user is a friend already. Laid out for a 320-point
// screen.
class StudentCell : public platform::TableViewCell {
public:
    static constexpr int kSlots = 4;
    static constexpr double kSlotWidth = 80;

    using TableViewCell::TableViewCell;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Builds the four slots once, right after the row view is made.
    void initSelf();
    // Fills the slots from their records; slots 1 to 3 without one are hidden.
    void load() override;

    void setDictUser(int slot, platform::Value record) { dictUser_.at(static_cast<size_t>(slot)) = std::move(record); }
    const platform::Value& dictUser(int slot) const { return dictUser_.at(static_cast<size_t>(slot)); }

    platform::SignalButton* btn(int slot) const { return btn_.at(static_cast<size_t>(slot)).get(); }
    platform::SignalImageView* avatar(int slot) const { return avatar_.at(static_cast<size_t>(slot)).get(); }
    platform::SignalLabel* name(int slot) const { return name_.at(static_cast<size_t>(slot)).get(); }
    platform::SignalImageView* imgStatus(int slot) const { return imgStatus_.at(static_cast<size_t>(slot)).get(); }

private:
    void layoutSlot(size_t i);
    void fillSlot(size_t i, const platform::Value& record);

    std::array<std::shared_ptr<platform::SignalButton>, kSlots> btn_;
    std::array<std::shared_ptr<platform::SignalImageView>, kSlots> avatar_;
    std::array<std::shared_ptr<platform::SignalLabel>, kSlots> name_;
    std::array<std::shared_ptr<platform::SignalImageView>, kSlots> imgStatus_;
    std::array<platform::Value, kSlots> dictUser_;
};
