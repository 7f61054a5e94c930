#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One slice of a PieChartView; without a colour it takes the chart's default.
struct PieSlice {
    std::string title;
    double value = 0;
    std::optional<Color> color;
};

// A pie chart drawn through the painter: the circle centred in the view, slices by their share
// of the total, clockwise from the top, each titled outside the circle at its middle angle. A
// slice valued 0 or less takes no room and shows no title.
class PieChartView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static Color defaultSliceColor() { return Color::rgb(211, 211, 211); }

    void setDiameter(double diameter);
    double diameter() const { return diameter_; }
    void setSlices(std::vector<PieSlice> slices);
    const std::vector<PieSlice>& slices() const { return slices_; }
    // Titles in their slice's colour rather than the plain label colour.
    void setLabelsInSliceColors(bool on);
    bool labelsInSliceColors() const { return labelsInSliceColors_; }
    void setLabelFont(Font font);

    // A slice as it is drawn: angles in radians from the x axis, clockwise on screen.
    struct Sweep {
        double startAngle = 0, endAngle = 0;
        Color color;
    };
    // One for each slice that takes room, in slice order.
    std::vector<Sweep> sweeps() const;
    Color colorOf(const PieSlice& slice) const { return slice.color.value_or(defaultSliceColor()); }

    void draw(Painter& painter, Rect dirty) override;

private:
    double diameter_ = 0;
    std::vector<PieSlice> slices_;
    bool labelsInSliceColors_ = false;
    Font labelFont_ = Font::system(12);

    Point centre() const { return {width() / 2, height() / 2}; }
    void drawTitle(Painter& painter, const PieSlice& slice, const Sweep& sweep) const;
};

}  // namespace platform
