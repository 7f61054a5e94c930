/*
 * Builds the ranking screen's head: a coloured band of caption and value labels for the gold and
 * ranks with the more-gold button, then a strip of column titles. The button's touch goes to the
 * delegate, and the value labels stay empty until the screen fills them.
 */
#include "campus/RankingHeadView.h"

#include "campus/GoldLook.h"
#include "campus/RankingHeadDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

namespace {

// The band is 105 high and the titles below it 30, making the head's 135.
constexpr double kBandHeight = 105;

}  // namespace

const ClassInfo& RankingHeadView::classInfo()
{
    static const ClassInfo info("RankingHeadView", &View::classInfo());
    return info;
}

RankingHeadView::RankingHeadView() : View(Rect{0, 0, MainScreen::width(), kHeight}) {}

// Built once the head is shared, so that its button holds it weakly.
void RankingHeadView::load()
{
    const double width = MainScreen::width();
    setBackgroundColor(Color::rgb(242, 242, 242));
    auto band = make<View>(Rect{0, 0, width, kBandHeight});
    band->setBackgroundColor(GoldLook::kBand);
    addSubview(band);

    // Labels stand in rows 27 points apart at 15, 42 and 69, with captions at x 15 and values at x
    // 95. Only the gold caption is kept as a member; the two rank captions are added and left.
    nameGoldLabel_ = GoldLook::label({15, 15, 80, 22}, "我的金币:", 15, Color::white(), TextAlignment::Left);
    goldLabel_ = GoldLook::label({95, 15, 100, 22}, "", 15, Color::white(), TextAlignment::Left);
    nowSortLabel_ = GoldLook::label({95, 42, 100, 22}, "", 15, Color::white(), TextAlignment::Left);
    hisSortLabel_ = GoldLook::label({95, 69, 100, 22}, "", 15, Color::white(), TextAlignment::Left);
    addSubview(GoldLook::label({15, 42, 80, 22}, "当前排名:", 15, Color::white(), TextAlignment::Left));
    addSubview(GoldLook::label({15, 69, 80, 22}, "历史排名:", 15, Color::white(), TextAlignment::Left));
    for (auto& label : {nameGoldLabel_, goldLabel_, nowSortLabel_, hisSortLabel_}) addSubview(label);

    // Placed 125 from the right edge, at 195 on a 320-point screen, with its middle at 53 like the
    // middle row of labels.
    moreGoldButton_ = GoldLook::button({width - 125, 37, 110, 32}, "获取更多金币", "center_btn", GoldLook::kText);
    moreGoldButton_->addTarget(this, &RankingHeadView::btnMoreGlod, TouchUpInside);
    addSubview(moreGoldButton_);
    addColumnTitles(width);
}

void RankingHeadView::addColumnTitles(double width)
{
    // The titles use the same x and widths as RankingCell's columns, so each stands over its
    // column.
    addSubview(GoldLook::label({15, kBandHeight, 50, 30}, "排名", 13, GoldLook::kCaption));
    addSubview(GoldLook::label({75, kBandHeight, 150, 30}, "姓名", 13, GoldLook::kCaption, TextAlignment::Left));
    addSubview(GoldLook::label({width - 100, kBandHeight, 85, 30}, "金币", 13, GoldLook::kCaption,
                               TextAlignment::Right));
}

void RankingHeadView::btnMoreGlod()
{
    // Without a delegate the touch does nothing.
    if (auto* d = delegate_.get()) d->howAcquireMoreGlod();
}
