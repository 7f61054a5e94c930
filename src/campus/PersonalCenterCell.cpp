/*
 * Lays out a points-history row, with the entry's name on the left and its gold on the right,
 * filled from one server record per row.
 */
#include "campus/PersonalCenterCell.h"

#include "campus/GoldLook.h"
#include "core/StringFormat.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

const ClassInfo& PersonalCenterCell::classInfo()
{
    static const ClassInfo info("PersonalCenterCell", &TableViewCell::classInfo());
    return info;
}

PersonalCenterCell::PersonalCenterCell() : TableViewCell(CellStyle::Default, "cell")
{
    const double width = MainScreen::width();
    // On a 320-point screen the name spans 15 to 195 and the gold spans 195 to 305, right-aligned,
    // both 44 high.
    name_ = GoldLook::label({15, 0, width - 140, 44}, "", 15, GoldLook::kText, TextAlignment::Left);
    gold_ = GoldLook::label({width - 125, 0, 110, 44}, "", 15, GoldLook::kGold, TextAlignment::Right);
    contentView()->addSubview(name_);
    contentView()->addSubview(gold_);
}

// The gold shows as the server wrote it.
void PersonalCenterCell::loadCellWithDic(const Value& record)
{
    name_->setText(record["name"].toText());
    // An integralScore of 5 reads "+5金币".
    gold_->setText(stringWithFormat("+%@金币", {record["integralScore"]}));
}
