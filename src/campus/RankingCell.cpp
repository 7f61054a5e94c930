/*
 * Lays out a ranking row in three columns matching the ranking head's titles, and colours all
 * three labels by the row's rank.
 */
#include "campus/RankingCell.h"

#include "campus/GoldLook.h"
#include "platform/base/Value.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

#include <utility>

using namespace platform;

namespace {

// The podium ranks as the server's text must read them, each with its row colour.
const std::pair<const char*, Color> kPodium[] = {
    {"1", Color::rgb(255, 0, 48)},
    {"2", Color::rgb(254, 127, 50)},
    {"3", Color::rgb(27, 214, 35)},
};

}  // namespace

const ClassInfo& RankingCell::classInfo()
{
    static const ClassInfo info("RankingCell", &TableViewCell::classInfo());
    return info;
}

RankingCell::RankingCell() : TableViewCell(CellStyle::Default, "cell")
{
    const double width = MainScreen::width();
    // On a 320-point screen the rank spans 15 to 65, the name 75 to 205, and the gold 220 to 305,
    // right-aligned.
    sortLabel_ = GoldLook::label({15, 0, 50, 44}, "", 15, GoldLook::kText);
    nameLabel_ = GoldLook::label({75, 0, width - 190, 44}, "", 15, GoldLook::kText, TextAlignment::Left);
    intefralCountLabel_ = GoldLook::label({width - 100, 0, 85, 44}, "", 15, GoldLook::kText, TextAlignment::Right);
    for (auto& label : {sortLabel_, nameLabel_, intefralCountLabel_}) contentView()->addSubview(label);
}

void RankingCell::loadCellWithDic(const Value& record)
{
    sortLabel_->setText(record["sort"].toText());
    nameLabel_->setText(record["name"].toText());
    intefralCountLabel_->setText(record["integralCount"].toText());
    colourLabels();
}

// The rank shown decides; any other rank takes the row's own colour again, so a reused row
// does not keep a podium colour.
void RankingCell::colourLabels()
{
    Color colour = GoldLook::kText;
    // The match is on the exact text, so "01" or " 1" keeps the usual colour.
    for (const auto& [rank, podium] : kPodium)
        if (sortLabel_->text() == rank) colour = podium;
    for (auto& label : {sortLabel_, nameLabel_, intefralCountLabel_}) label->setTextColor(colour);
}
