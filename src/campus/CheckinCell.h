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

// One row of the roll-call grid: four students side by side, each a button over an avatar,
// a name and a check mark when signed. The row is laid out for a 320-point screen.
class CheckinCell : public platform::TableViewCell {
public:
    static constexpr int kSlots = 4;
    static constexpr double kSlotWidth = 80;

    using TableViewCell::TableViewCell;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    struct Slot {
        std::shared_ptr<platform::SignalButton> btn;
        std::shared_ptr<platform::SignalImageView> avatar;
        std::shared_ptr<platform::SignalLabel> name;
        std::shared_ptr<platform::SignalImageView> imgCheck;
    };

    // Builds the four slots once, right after the row view is made.
    void initSelf();
    // Fills the slots from the records; a slot without one is hidden.
    void load() override;

    void setDictUser(int slot, platform::Value record) { dictUser_.at(static_cast<size_t>(slot)) = std::move(record); }
    const platform::Value& dictUser(int slot) const { return dictUser_.at(static_cast<size_t>(slot)); }
    const Slot& slot(int index) const { return slots_.at(static_cast<size_t>(index)); }

private:
    void loadSlot(Slot& slot, const platform::Value& record);

    std::array<Slot, kSlots> slots_;
    std::array<platform::Value, kSlots> dictUser_;
};
