#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>

#include "campus/RankingHeadDelegate.h"

namespace platform {
class Button;
class SignalLabel;
}  // namespace platform

// The head of the ranking: the user's gold with its caption, the current and the historical
// rank, and the button to the gold rules. Built as the interface resource "RankingHeadView".
class RankingHeadView : public platform::View {
public:
    RankingHeadView();
    void load() override;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 135;

    void setDelegate(RankingHeadDelegate* delegate) { delegate_ = delegate; }
    RankingHeadDelegate* delegate() const { return delegate_.get(); }

    platform::SignalLabel* goldLabel() const { return goldLabel_.get(); }
    platform::SignalLabel* nowSortLabel() const { return nowSortLabel_.get(); }
    platform::SignalLabel* hisSortLabel() const { return hisSortLabel_.get(); }
    platform::SignalLabel* nameGoldLabel() const { return nameGoldLabel_.get(); }
    platform::Button* moreGoldButton() const { return moreGoldButton_.get(); }

    void btnMoreGlod();

private:
    void addColumnTitles(double width);

    platform::WeakRef<RankingHeadDelegate> delegate_;
    std::shared_ptr<platform::SignalLabel> goldLabel_, nowSortLabel_, hisSortLabel_, nameGoldLabel_;
    std::shared_ptr<platform::Button> moreGoldButton_;
};
