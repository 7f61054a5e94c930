#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class SignalLabel;
class Value;
}  // namespace platform

// One row of the ranking: rank, name and gold count; the first three ranks in their colours.
// Built as the interface resource "RankingCell", reused under "cell".
class RankingCell : public platform::TableViewCell {
public:
    RankingCell();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void loadCellWithDic(const platform::Value& record);

    platform::SignalLabel* sortLabel() const { return sortLabel_.get(); }
    platform::SignalLabel* nameLabel() const { return nameLabel_.get(); }
    platform::SignalLabel* intefralCountLabel() const { return intefralCountLabel_.get(); }

private:
    void colourLabels();

    std::shared_ptr<platform::SignalLabel> sortLabel_, nameLabel_, intefralCountLabel_;
};
