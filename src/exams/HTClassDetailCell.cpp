#include "exams/HTClassDetailCell.h"

#include "core/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

namespace {

const Color kScoreColor = Color::hex(0x5C6569);
// The tag's arrow end keeps its shape however long the test's name is.
constexpr double kTagLeftCap = 5;
constexpr double kTagTopCap = 0;
// The question count's right edge stays this far from the screen's.
constexpr double kTotalRightGap = 30;

}  // namespace

HTClassDetailCell::HTClassDetailCell() : HistoryCell("HTClassDetailCell")
{
    name = make<Button>(Rect{10, 10, 170, 26});
    name->setTitleColor(Color::white());
    name->setTitleFont(Font::system(14));
    contentView()->addSubview(name);
    high = addLabel({15, 52, 80, 20}, 13, kScoreColor);
    low = addLabel({95, 52, 80, 20}, 13, kScoreColor);
    avg = addLabel({175, 52, 80, 20}, 13, kScoreColor);
    totel = addLabel({225, 13, 70, 20}, 13, kScoreColor, TextAlignment::Right);
    Rect t = totel->frame();
    totel->setFrame({MainScreen::width() - kTotalRightGap - t.width, t.y, t.width, t.height});
    addBottomLine(kRowHeight);
}

const ClassInfo& HTClassDetailCell::classInfo()
{
    static const ClassInfo info("HTClassDetailCell", &HistoryCell::classInfo());
    return info;
}

void HTClassDetailCell::loadContent(const Value& record)
{
    // A tag, not a button: a touch on it chooses the row.
    name->setUserInteractionEnabled(false);
    name->setBackgroundImage(Image::named("history_arrow1")->stretchable(kTagLeftCap, kTagTopCap));
    name->setTitle(record["examName"].toText());
    high->setText(stringWithFormat("最高:%@", {record["maxScore"]}));
    low->setText(stringWithFormat("最低:%@", {record["minScore"]}));
    avg->setText(stringWithFormat("平均:%@", {record["avgScore"]}));
    totel->setText(stringWithFormat("共%@道题", {record["questionNum"]}));
}
