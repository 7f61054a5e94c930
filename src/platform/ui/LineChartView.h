#pragma once

#include "platform/ui/View.h"

#include <string>
#include <vector>

namespace platform {

// One line of a LineChartView: a value for each x label, in order.
struct LineSeries {
    std::string title;
    std::vector<double> points;
    Color color = Color::black();
    bool showsValues = false;
};

// A line chart drawn through the painter: y labels from the minimum to the maximum in five
// steps with light grid lines, x labels under their points (every k-th when they would
// overlap), each series joined by a line in its colour with a dot at each point. A value
// outside the range sits on the range's edge. Series titles are kept but not drawn: the
// charts here carry one series, which needs no legend.
class LineChartView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr int kYSteps = 5;

    void setRange(double minValue, double maxValue);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setAxisFont(Font font);
    const Font& axisFont() const { return font_; }
    void setXLabels(std::vector<std::string> labels);
    const std::vector<std::string>& xLabels() const { return xLabels_; }
    void setSeries(std::vector<LineSeries> series);
    const std::vector<LineSeries>& series() const { return series_; }

    // The area the values are plotted in, in the view's coordinates: the y labels to its left,
    // the x labels below it.
    Rect plotRect() const;
    // Where point k of a value lies.
    Point pointAt(size_t index, double value) const;
    // Every how many x labels one is drawn, so that none overlaps the next.
    size_t xLabelStep() const;

    void draw(Painter& painter, Rect dirty) override;

private:
    double min_ = 0, max_ = 100;
    Font font_ = Font::system(10);
    std::vector<std::string> xLabels_;
    std::vector<LineSeries> series_;

    size_t columnCount() const;
    double columnWidth() const;
    void drawGrid(Painter& painter) const;
    void drawXLabels(Painter& painter) const;
    void drawSeries(Painter& painter, const LineSeries& line) const;
};

}  // namespace platform
