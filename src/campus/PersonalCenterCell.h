#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class SignalLabel;
class Value;
}  // namespace platform

// One entry of the points history: its label and the gold it added ("+5金币"). Built as the
// interface resource "PersonalCenterCell", reused under "cell".
class PersonalCenterCell : public platform::TableViewCell {
public:
    PersonalCenterCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void loadCellWithDic(const platform::Value& record);

    platform::SignalLabel* name() const { return name_.get(); }
    platform::SignalLabel* gold() const { return gold_.get(); }

private:
    std::shared_ptr<platform::SignalLabel> name_, gold_;
};
