#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>

#include "campus/PersonalCenterDelegate.h"

namespace platform {
class Button;
class ImageView;
class SignalLabel;
}  // namespace platform

// The head of the personal centre: the user's picture and name, the rank, the own gold and the
// club gold, and the buttons to the rankings, the credits mall and the gold rules. Built as the
// interface resource "PersonalCenterHeadView"; its buttons pass their touches to the delegate.
class PersonalCenterHeadView : public platform::View {
public:
    PersonalCenterHeadView();
    void load() override;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 250;

    void setDelegate(PersonalCenterDelegate* delegate) { delegate_ = delegate; }
    PersonalCenterDelegate* delegate() const { return delegate_.get(); }

    // A user without a club: the club column goes, the own gold takes its place.
    void layOutWithoutClub(double screenWidth);

    platform::ImageView* avatar() const { return avatar_.get(); }
    platform::SignalLabel* name() const { return name_.get(); }
    platform::SignalLabel* ranking() const { return ranking_.get(); }
    platform::SignalLabel* myGold() const { return myGold_.get(); }
    platform::SignalLabel* clubGold() const { return clubGold_.get(); }
    platform::SignalLabel* nameMyGold() const { return nameMyGold_.get(); }
    platform::View* leftLine() const { return leftLine_.get(); }
    platform::View* rightLine() const { return rightLine_.get(); }
    platform::Button* btnClubGold() const { return btnClubGold_.get(); }
    platform::Button* rankingButton() const { return rankingButton_.get(); }
    platform::Button* lotteryButton() const { return lotteryButton_.get(); }
    platform::Button* exchangeButton() const { return exchangeButton_.get(); }
    platform::Button* goldRuleButton() const { return goldRuleButton_.get(); }

    void btnRanking();
    void btnClubGlod();
    void btnLottery();
    void btnExchange();
    void btnGoldRule();

private:
    void buildTop(double width);
    void buildColumns(double width);
    void buildButtons(double width);

    platform::WeakRef<PersonalCenterDelegate> delegate_;
    std::shared_ptr<platform::ImageView> avatar_;
    std::shared_ptr<platform::SignalLabel> name_, ranking_, myGold_, clubGold_, nameMyGold_;
    std::shared_ptr<platform::View> leftLine_, rightLine_;
    std::shared_ptr<platform::Button> btnClubGold_, rankingButton_, lotteryButton_, exchangeButton_, goldRuleButton_;
};
