/*
 * Draws a line chart: a value grid with y labels, the x axis labels and one polyline with dots per
 * series. Values map linearly from the range set by setRange to the plot's height, and each index
 * gets a column of equal width. All drawing works from plotRect(), columnWidth() and pointAt(), so
 * the axis labels, grid and points line up. Every setter marks the view for redisplay.
 */
#include "platform/ui/LineChartView.h"

#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kLeftInset = 30;    // room for the y labels
constexpr double kRightInset = 10;
constexpr double kTopInset = 10;
constexpr double kBottomInset = 20;  // room for the x labels
constexpr double kLabelGap = 4;
constexpr double kDotRadius = 2.5;
const Color kAxisColor = Color::rgb(128, 128, 128);
const Color kGridColor = Color::rgb(225, 225, 225);
const Color kLabelColor = Color::rgb(100, 100, 100);

std::string numberText(double value)
{
    char text[32];
    // %g drops trailing zeros, so 50.0 shows as "50" and 0.5 as "0.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

const ClassInfo& LineChartView::classInfo()
{
    static const ClassInfo info("LineChartView", &View::classInfo());
    return info;
}

void LineChartView::setRange(double minValue, double maxValue)
{
    min_ = minValue;
    max_ = maxValue;
    setNeedsDisplay();
}

void LineChartView::setAxisFont(Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
}

void LineChartView::setXLabels(std::vector<std::string> labels)
{
    xLabels_ = std::move(labels);
    setNeedsDisplay();
}

void LineChartView::setSeries(std::vector<LineSeries> series)
{
    series_ = std::move(series);
    setNeedsDisplay();
}

Rect LineChartView::plotRect() const
{
    // The plot shrinks to zero width or height rather than going negative in a view smaller than
    // its insets.
    return {kLeftInset, kTopInset, std::max(0.0, width() - kLeftInset - kRightInset),
            std::max(0.0, height() - kTopInset - kBottomInset)};
}

size_t LineChartView::columnCount() const
{
    // The column count is the largest of the label count and every series' length, so no point or
    // label falls outside the plot.
    size_t count = xLabels_.size();
    for (const LineSeries& line : series_) count = std::max(count, line.points.size());
    return count;
}

// Each point stands in the middle of a column of its own, so the first and last keep clear of
// the axes.
double LineChartView::columnWidth() const
{
    size_t count = columnCount();
    return count ? plotRect().width / static_cast<double>(count) : 0;
}

Point LineChartView::pointAt(size_t index, double value) const
{
    Rect plot = plotRect();
    double span = max_ - min_;
    // Values outside the range are clamped to its edges; an empty or inverted range puts every
    // point on the bottom line.
    double share = span > 0 ? (std::clamp(value, min_, max_) - min_) / span : 0;
    // With plot.x=30, width 280 and 4 columns, each column is 70 wide and index 1 sits at
    // x=30+70*1.5=135.
    return {plot.x + columnWidth() * (static_cast<double>(index) + 0.5), plot.maxY() - share * plot.height};
}

size_t LineChartView::xLabelStep() const
{
    double column = columnWidth();
    if (column <= 0) return 1;
    // A label is measured up to the plot's width: one as wide leaves room for no other already.
    const double most = plotRect().width;
    double widest = 0;
    for (const std::string& label : xLabels_) widest = std::max(widest, TextMeasurer::lineWidth(label, font_, most));
    // The step is how many columns the widest label plus a gap needs. A 50-wide label with 20-wide
    // columns gives ceil(54/20)=3, so only every third label is drawn.
    return std::max<size_t>(1, static_cast<size_t>(std::ceil((widest + kLabelGap) / column)));
}

void LineChartView::draw(Painter& painter, Rect)
{
    drawGrid(painter);
    drawXLabels(painter);
    for (const LineSeries& line : series_) drawSeries(painter, line);
}

void LineChartView::drawGrid(Painter& painter) const
{
    Rect plot = plotRect();
    double lineHeight = TextMeasurer::lineHeight(font_);
    for (int step = 0; step <= kYSteps; ++step) {
        // Step 0 is the range's minimum at the plot's bottom, and step kYSteps is its maximum at
        // the top.
        double value = min_ + (max_ - min_) * step / kYSteps;
        double y = plot.maxY() - plot.height * step / kYSteps;
        // No grid line is drawn at the bottom, because the x axis is stroked there.
        if (step > 0) {
            Path grid;
            grid.moveTo(plot.x, y);
            grid.lineTo(plot.maxX(), y);
            painter.strokePath(grid, {kGridColor, 0.5});
        }
        // Each y label is right-aligned in the left inset and vertically centred on its grid line.
        painter.drawText(numberText(value), font_, kLabelColor,
                         {0, y - lineHeight / 2, kLeftInset - kLabelGap, lineHeight}, TextAlignment::Right);
    }
    Path axes;
    axes.moveTo(plot.x, plot.y);
    axes.lineTo(plot.x, plot.maxY());
    axes.lineTo(plot.maxX(), plot.maxY());
    painter.strokePath(axes, {kAxisColor, 1});
}

void LineChartView::drawXLabels(Painter& painter) const
{
    Rect plot = plotRect();
    double column = columnWidth();
    size_t step = xLabelStep();
    double lineHeight = TextMeasurer::lineHeight(font_);
    for (size_t k = 0; k < xLabels_.size(); k += step) {
        // A label is centred on its column, and its box is as wide as the columns the step skips,
        // so neighbouring labels cannot overlap.
        double centre = pointAt(k, min_).x;
        double span = column * static_cast<double>(step);
        painter.drawText(xLabels_[k], font_, kLabelColor, {centre - span / 2, plot.maxY() + 2, span, lineHeight},
                         TextAlignment::Center);
    }
}

void LineChartView::drawSeries(Painter& painter, const LineSeries& line) const
{
    if (line.points.empty()) return;
    Path joined;
    for (size_t k = 0; k < line.points.size(); ++k) {
        Point at = pointAt(k, line.points[k]);
        if (k == 0)
            joined.moveTo(at);
        else
            joined.lineTo(at);
    }
    // A single point gets no line, only its dot.
    if (line.points.size() > 1) painter.strokePath(joined, {line.color, 2, LineCap::Round, LineJoin::Round});
    double lineHeight = TextMeasurer::lineHeight(font_);
    for (size_t k = 0; k < line.points.size(); ++k) {
        Point at = pointAt(k, line.points[k]);
        Path dot;
        dot.arc(at, kDotRadius, 0, 2 * M_PI);
        dot.close();
        painter.fillPath(dot, line.color);
        // Values are drawn in a 40-wide box centred just above the dot, in the series' colour.
        if (line.showsValues)
            painter.drawText(numberText(line.points[k]), font_, line.color,
                             {at.x - 20, at.y - lineHeight - 2, 40, lineHeight}, TextAlignment::Center);
    }
}

}  // namespace platform
