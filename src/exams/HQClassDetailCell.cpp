/*
 * Lays out six labels in a 125-point row and fills them from one question record's keys.
 */
#include "exams/HQClassDetailCell.h"

#include "core/StringFormat.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

namespace {

const Color kCountColor = Color::hex(0x5C6569);

}  // namespace

HQClassDetailCell::HQClassDetailCell() : HistoryCell("HQClassDetailCell")
{
    const double w = MainScreen::width();
    // The rows sit at y 12, 40 and 66. The three counts share y 96 at x 15, 110 and 205, each 90
    // wide.
    name = addLabel({15, 12, w - 30, 22}, 16, Color::hex(0x333333));
    date = addLabel({15, 40, w - 30, 18}, 12, Color::hex(0x8A8A8A));
    lbRate = addLabel({15, 66, 150, 22}, 16, Color::hex(0x3BA72A));
    lbRight = addLabel({15, 96, 90, 20}, 13, kCountColor);
    lbWrong = addLabel({110, 96, 90, 20}, 13, kCountColor);
    undo = addLabel({205, 96, 90, 20}, 13, kCountColor);
    // The separator is drawn at kRowHeight, the bottom of the row.
    addBottomLine(kRowHeight);
}

const ClassInfo& HQClassDetailCell::classInfo()
{
    static const ClassInfo info("HQClassDetailCell", &HistoryCell::classInfo());
    return info;
}

void HQClassDetailCell::loadContent(const Value& record)
{
    name->setText(record["questionName"].toText());
    date->setText(record["beginDate"].toText());
    // "%%" prints a literal percent sign after the ratio, which is shown as the record gives it.
    lbRate->setText(stringWithFormat("正确率%@%%", {record["rightRatio"]}));
    lbRight->setText(stringWithFormat("正确:%@人", {record["rightNum"]}));
    lbWrong->setText(stringWithFormat("错误:%@人", {record["errorNum"]}));
    undo->setText(stringWithFormat("未做:%@人", {record["spaceNum"]}));
}
