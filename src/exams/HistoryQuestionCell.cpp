/*
 * Row of a course with question records. The name and course number sit on the left, and a green,
 * right-aligned question count sits on the right. All three are sized from the screen width, and
 * the row draws its own bottom line. loadContent fills them from courseName, courseNum and
 * questionNum.
 */
#include "exams/HistoryQuestionCell.h"

#include "core/StringFormat.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

HistoryQuestionCell::HistoryQuestionCell() : HistoryCell("HistoryQuestionCell")
{
    const double w = MainScreen::width();
    name = addLabel({15, 17, w - 160, 22}, 17, Color::hex(0x333333));
    classroom = addLabel({15, 52, w - 160, 20}, 14, Color::hex(0x8A8A8A));
    total = addLabel({w - 150, 37, 135, 20}, 15, Color::hex(0x3BA72A), TextAlignment::Right);
    addBottomLine(kRowHeight);
}

const ClassInfo& HistoryQuestionCell::classInfo()
{
    static const ClassInfo info("HistoryQuestionCell", &HistoryCell::classInfo());
    return info;
}

void HistoryQuestionCell::loadContent(const Value& record)
{
    name->setText(record["courseName"].toText());
    classroom->setText(record["courseNum"].toText());
    total->setText(stringWithFormat("已经提问%@次", {record["questionNum"]}));
}
