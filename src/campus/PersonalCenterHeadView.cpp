/*
 * Builds the personal centre's head in three bands: a coloured top with picture and name, a white
 * row of three number columns, and a row of four buttons. Each button touch is forwarded to the
 * delegate. Until load has run, the accessors give null and layOutWithoutClub has nothing to move,
 * because the build steps create every subview they read. The screen fills the labels once its
 * replies arrive.
 */
#include "campus/PersonalCenterHeadView.h"

#include "campus/GoldLook.h"
#include "campus/PersonalCenterDelegate.h"
#include "core/AvatarView.h"
#include "platform/ui/Button.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

namespace {

// The top band runs from 0 to 130 and the columns start 5 below it, ending at 190. The buttons
// start at 200; a 5-point inset and 36-point height end them at 241, inside the head's 250.
constexpr double kTopHeight = 130;
constexpr double kColumnsTop = 135;
constexpr double kColumnsHeight = 55;
constexpr double kButtonsTop = 200;

}  // namespace

const ClassInfo& PersonalCenterHeadView::classInfo()
{
    static const ClassInfo info("PersonalCenterHeadView", &View::classInfo());
    return info;
}

PersonalCenterHeadView::PersonalCenterHeadView() : View(Rect{0, 0, MainScreen::width(), kHeight}) {}

// Built once the head is shared, so that its buttons hold it weakly.
void PersonalCenterHeadView::load()
{
    setBackgroundColor(Color::rgb(242, 242, 242));
    buildTop(width());
    buildColumns(width());
    buildButtons(width());
}

void PersonalCenterHeadView::buildTop(double width)
{
    auto band = make<View>(Rect{0, 0, width, kTopHeight});
    band->setBackgroundColor(GoldLook::kBand);
    addSubview(band);
    // Centred: on a 320-point screen the 70-point picture starts at 125.
    avatar_ = AvatarView::initFrame({(width - 70) / 2, 15, 70, 70}, nullptr, Color::white());
    addSubview(avatar_);
    name_ = GoldLook::label({0, 95, width, 22}, "", 16, Color::white());
    addSubview(name_);
}

// Three columns: rank, own gold, club gold (whose caption opens the club ranking).
void PersonalCenterHeadView::buildColumns(double width)
{
    // Each column is a third of the width, 106.67 points at 320. Captions sit 6 below the band's
    // top and values 27 below.
    const double column = width / 3;
    auto band = make<View>(Rect{0, kColumnsTop, width, kColumnsHeight});
    band->setBackgroundColor(Color::white());
    addSubview(band);
    const double captionY = kColumnsTop + 6, valueY = kColumnsTop + 27;
    addSubview(GoldLook::label({0, captionY, column, 20}, "当前排名", 13, GoldLook::kCaption));
    ranking_ = GoldLook::label({0, valueY, column, 22}, "", 16, GoldLook::kText);
    nameMyGold_ = GoldLook::label({column, captionY, column, 20}, "我的金币", 13, GoldLook::kCaption);
    myGold_ = GoldLook::label({column, valueY, column, 22}, "", 16, GoldLook::kGold);
    // Only the club caption is a button; the rank and own-gold captions are plain labels.
    btnClubGold_ = GoldLook::button({2 * column, captionY, column, 20}, "社团金币", "", GoldLook::kBand);
    btnClubGold_->addTarget(this, &PersonalCenterHeadView::btnClubGlod, TouchUpInside);
    clubGold_ = GoldLook::label({2 * column, valueY, column, 22}, "", 16, GoldLook::kGold);
    leftLine_ = make<View>(Rect{column, kColumnsTop + 10, 1, kColumnsHeight - 20});
    rightLine_ = make<View>(Rect{2 * column, kColumnsTop + 10, 1, kColumnsHeight - 20});
    // The two dividers stand 10 in from the band's top and bottom, 35 high, on the column borders.
    for (auto* line : {leftLine_.get(), rightLine_.get()}) line->setBackgroundColor(Color::rgb(221, 221, 221));
    for (auto view : std::initializer_list<std::shared_ptr<View>>{ranking_, nameMyGold_, myGold_, btnClubGold_,
                                                                   clubGold_, leftLine_, rightLine_})
        addSubview(view);
}

void PersonalCenterHeadView::buildButtons(double width)
{
    // Four equal slots, each button inset 5 at either side. At 320 a slot is 80, giving buttons 70
    // wide at x 5, 85, 165 and 245.
    const double slot = width / 4;
    auto add = [&](int index, const char* title, void (PersonalCenterHeadView::*action)()) {
        auto button = GoldLook::button({index * slot + 5, kButtonsTop + 5, slot - 10, 36}, title, "center_btn",
                                       GoldLook::kText);
        button->addTarget(this, action, TouchUpInside);
        addSubview(button);
        return button;
    };
    rankingButton_ = add(0, "排行榜", &PersonalCenterHeadView::btnRanking);
    lotteryButton_ = add(1, "抽奖", &PersonalCenterHeadView::btnLottery);
    exchangeButton_ = add(2, "兑换", &PersonalCenterHeadView::btnExchange);
    goldRuleButton_ = add(3, "金币规则", &PersonalCenterHeadView::btnGoldRule);
}

// Hides the club caption, value and right divider, then moves the left divider to the screen's
// middle and the own-gold caption and value to the club column's x. At 320 the divider goes to 160
// and the own gold to 213.33, while the rank column keeps its place.
void PersonalCenterHeadView::layOutWithoutClub(double screenWidth)
{
    btnClubGold_->setHidden(true);
    clubGold_->setHidden(true);
    rightLine_->setHidden(true);
    Rect line = leftLine_->frame();
    line.x = screenWidth / 2;
    leftLine_->setFrame(line);
    Rect caption = nameMyGold_->frame();
    caption.x = btnClubGold_->frame().x;
    nameMyGold_->setFrame(caption);
    Rect gold = myGold_->frame();
    gold.x = clubGold_->frame().x;
    myGold_->setFrame(gold);
}

void PersonalCenterHeadView::btnRanking()
{
    // Each button handler does nothing while delegate_ holds no delegate.
    if (auto* d = delegate_.get()) d->lookRankingHistory(true);
}

void PersonalCenterHeadView::btnClubGlod()
{
    if (auto* d = delegate_.get()) d->lookRankingHistory(false);
}

void PersonalCenterHeadView::btnLottery()
{
    if (auto* d = delegate_.get()) d->goLottery();
}

void PersonalCenterHeadView::btnExchange()
{
    if (auto* d = delegate_.get()) d->goExchange();
}

void PersonalCenterHeadView::btnGoldRule()
{
    if (auto* d = delegate_.get()) d->lookGlodRule();
}
