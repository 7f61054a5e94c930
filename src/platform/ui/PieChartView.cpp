#include "platform/ui/PieChartView.h"

#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace platform {

namespace {

constexpr double kTop = -M_PI / 2;
constexpr double kTitleGap = 8;
const Color kPieLabelColor = Color::rgb(100, 100, 100);

}  // namespace

const ClassInfo& PieChartView::classInfo()
{
    static const ClassInfo info("PieChartView", &View::classInfo());
    return info;
}

void PieChartView::setDiameter(double diameter)
{
    diameter_ = diameter;
    setNeedsDisplay();
}

void PieChartView::setSlices(std::vector<PieSlice> slices)
{
    slices_ = std::move(slices);
    setNeedsDisplay();
}

void PieChartView::setLabelsInSliceColors(bool on)
{
    labelsInSliceColors_ = on;
    setNeedsDisplay();
}

void PieChartView::setLabelFont(Font font)
{
    labelFont_ = std::move(font);
    setNeedsDisplay();
}

std::vector<PieChartView::Sweep> PieChartView::sweeps() const
{
    double total = 0;
    for (const PieSlice& slice : slices_)
        if (slice.value > 0) total += slice.value;
    std::vector<Sweep> result;
    double angle = kTop;
    for (const PieSlice& slice : slices_) {
        if (slice.value <= 0) continue;
        double end = angle + 2 * M_PI * slice.value / total;
        result.push_back({angle, end, colorOf(slice)});
        angle = end;
    }
    return result;
}

void PieChartView::draw(Painter& painter, Rect)
{
    std::vector<Sweep> drawn = sweeps();
    size_t next = 0;
    for (const PieSlice& slice : slices_) {
        if (slice.value <= 0) continue;
        const Sweep& sweep = drawn[next++];
        Path wedge;
        wedge.moveTo(centre());
        wedge.arc(centre(), diameter_ / 2, sweep.startAngle, sweep.endAngle);
        wedge.close();
        painter.fillPath(wedge, sweep.color);
        drawTitle(painter, slice, sweep);
    }
}

// Centred on a point just outside the circle at the slice's middle angle.
void PieChartView::drawTitle(Painter& painter, const PieSlice& slice, const Sweep& sweep) const
{
    double middle = (sweep.startAngle + sweep.endAngle) / 2;
    double reach = diameter_ / 2 + kTitleGap;
    // Measured up to a screen's width, as a one-line label is: a longer title runs off the view
    // anyway, and its width would place its drawing as wide as the whole text.
    double textWidth = Label::shownSize(slice.title, labelFont_, 1, 0).width;
    double lineHeight = TextMeasurer::lineHeight(labelFont_);
    // The text leans away from the circle: its near edge, not its middle, at the reach.
    Point at{centre().x + std::cos(middle) * (reach + textWidth / 2),
             centre().y + std::sin(middle) * (reach + lineHeight / 2)};
    Color color = labelsInSliceColors_ ? sweep.color : kPieLabelColor;
    painter.drawText(slice.title, labelFont_, color, {at.x - textWidth / 2 - 1, at.y - lineHeight / 2, textWidth + 2, lineHeight},
                     TextAlignment::Center);
}

}  // namespace platform
