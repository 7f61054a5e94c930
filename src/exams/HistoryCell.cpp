/*
 * Base of the history rows. It sets gray selection, builds single-line labels at fixed frames in
 * the content view, and can draw a one-point line across the screen. Subclass constructors call
 * these helpers, and loadContent later fills the labels.
 */
#include "exams/HistoryCell.h"

#include "core/BaseLabel.h"
#include "platform/ui/MainScreen.h"

using namespace platform;

namespace {

const Color kBottomLine = Color::hex(0xCFDADC);

}  // namespace

HistoryCell::HistoryCell(std::string reuseIdentifier) : TableViewCell(CellStyle::Default, std::move(reuseIdentifier))
{
    setSelectionStyle(CellSelectionStyle::Gray);
}

const ClassInfo& HistoryCell::classInfo()
{
    static const ClassInfo info("HistoryCell", &TableViewCell::classInfo());
    return info;
}

std::shared_ptr<SignalLabel> HistoryCell::addLabel(Rect frame, double fontSize, Color color, TextAlignment alignment)
{
    auto label = BaseLabel::initLabel("", Font::system(fontSize), color, alignment);
    label->setNumberOfLines(1);
    label->setFrame(frame);
    contentView()->addSubview(label);
    return label;
}

void HistoryCell::addBottomLine(double rowHeight)
{
    // The line takes the row's last point: a row height of 90 puts it at y 89 with height 1.
    viBottom_ = make<View>(Rect{0, rowHeight - 1, MainScreen::width(), 1});
    viBottom_->setBackgroundColor(kBottomLine);
    contentView()->addSubview(viBottom_);
}
