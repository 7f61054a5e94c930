/*
 * Row of a course with test records. The name and course number sit on the left, sized from the
 * screen width, and a green, right-aligned test count sits on the right. Unlike the question row
 * it draws no bottom line, as its list shows table separators. loadContent fills them from
 * courseName, courseNum and examNum.
 */
#include "exams/HistoryTestCell.h"

#include "core/StringFormat.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

HistoryTestCell::HistoryTestCell() : HistoryCell("HistoryTestCell")
{
    const double w = MainScreen::width();
    name = addLabel({15, 15, w - 150, 22}, 17, Color::hex(0x333333));
    classroom = addLabel({15, 48, w - 150, 20}, 14, Color::hex(0x8A8A8A));
    total = addLabel({w - 130, 33, 115, 20}, 15, Color::hex(0x3BA72A), TextAlignment::Right);
}

const ClassInfo& HistoryTestCell::classInfo()
{
    static const ClassInfo info("HistoryTestCell", &HistoryCell::classInfo());
    return info;
}

void HistoryTestCell::loadContent(const Value& record)
{
    name->setText(record["courseName"].toText());
    classroom->setText(record["courseNum"].toText());
    total->setText(stringWithFormat("已测验%@套", {record["examNum"]}));
}
