// The two charts drawn alone: what they draw through the recording painter, and one picture
// each to see the painter's calls land on the right pixels.
#include "platform/render/Snapshot.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/PieChartView.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/UiTestSupport.h"

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

// Plainly distinct colours, so each recorded call or sampled pixel can be matched to the slice or
// series it came from.
const Color kSeriesBlue = Color::rgb(0, 0, 255);
const Color kSeriesRed = Color::rgb(255, 0, 0);
const Color kSeriesGreen = Color::rgb(0, 255, 0);

// Compares red, green and blue each within 3, so edge blending in a snapshot still counts as a
// match; alpha is not compared.
bool rgbNear(Color expected, Color actual)
{
    return std::abs(expected.r - actual.r) <= 3 && std::abs(expected.g - actual.g) <= 3 &&
           std::abs(expected.b - actual.b) <= 3;
}

// Keeps the recorded lines that begin with `start`, in drawing order; rfind from position 0
// matches only at the front, so this is a prefix test.
std::vector<std::string> linesStarting(const RecordingPainter& painter, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : painter.lines())
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

// Records one fill on a fresh painter and returns that line, so expected and actual calls compare
// as strings without spelling out the painter's format.
std::string fillOf(const Path& path, Color color)
{
    RecordingPainter expected;
    expected.fillPath(path, color);
    return expected.lines().front();
}

class ChartViewsTest : public UiTest {
protected:
    // Slices are named s0, s1 and so on, and only the first three get a colour. The 200 by 120
    // frame with diameter 80 puts the centre at (100, 60) and the radius at 40.
    std::shared_ptr<PieChartView> pieOf(std::vector<double> values)
    {
        auto pie = std::make_shared<PieChartView>(Rect{0, 0, 200, 120});
        pie->setDiameter(80);
        std::vector<PieSlice> slices;
        const Color colors[] = {kSeriesBlue, kSeriesRed, kSeriesGreen};
        for (size_t i = 0; i < values.size(); ++i)
            slices.push_back({"s" + std::to_string(i), values[i], i < 3 ? std::optional(colors[i]) : std::nullopt});
        pie->setSlices(slices);
        return pie;
    }

    std::shared_ptr<LineChartView> lineOf(std::vector<double> points)
    {
        auto chart = std::make_shared<LineChartView>(Rect{0, 0, 300, 200});
        chart->setRange(0, 100);
        std::vector<std::string> labels;
        for (size_t i = 0; i < points.size(); ++i) labels.push_back(std::to_string(i + 1));
        chart->setXLabels(labels);
        chart->setSeries({LineSeries{"t", points, kSeriesGreen, false}});
        return chart;
    }

    static RecordingPainter recorded(View& view)
    {
        RecordingPainter painter;
        view.draw(painter, view.bounds());
        return painter;
    }

    Snapshot pictureOf(const std::shared_ptr<View>& view)
    {
        window->setBackgroundColor(Color::white());
        window->addSubview(view);
        Window::layoutAll();
        return Snapshot::ofWindow(*window);
    }
};

TEST_F(ChartViewsTest, PieSlicesShareTheCircleClockwiseFromTheTop)
{
    // Values 1, 1 and 2 sum to 4, giving a quarter, a quarter and a half: -π/2 (the top) to 0, 0
    // to π/2, π/2 to 3π/2, clockwise because y grows downwards.
    auto pie = pieOf({1, 1, 2});
    RecordingPainter painter = recorded(*pie);
    const Point centre{100, 60};
    const double bounds[] = {-M_PI / 2, 0, M_PI / 2, 3 * M_PI / 2};
    const Color colors[] = {kSeriesBlue, kSeriesRed, kSeriesGreen};
    std::vector<std::string> fills = linesStarting(painter, "fill");
    ASSERT_EQ(fills.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Path wedge;
        wedge.moveTo(centre);
        wedge.arc(centre, 40, bounds[i], bounds[i + 1]);
        wedge.close();
        EXPECT_EQ(fills[i], fillOf(wedge, colors[i])) << i;
    }
    // Each title in its slice's colour when asked, outside the circle.
    pie->setLabelsInSliceColors(true);
    painter = recorded(*pie);
    std::vector<std::string> texts = linesStarting(painter, "text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("\"s0\""), std::string::npos);
    EXPECT_NE(texts[0].find(RecordingPainter::describe(kSeriesBlue)), std::string::npos);
    EXPECT_NE(texts[2].find(RecordingPainter::describe(kSeriesGreen)), std::string::npos);
}

TEST_F(ChartViewsTest, PieSlicesOfNothingTakeNoRoomAndUncolouredOnesTakeTheDefault)
{
    // Colours by index are blue, red, green, none, none. The 0 and the -1 get no sweep, leaving
    // red 3, default 1 and default 5 out of 9; the last sweep ends at 3π/2, a full turn from the
    // top.
    auto pie = pieOf({0, 3, -1, 1, 5});
    std::vector<PieChartView::Sweep> sweeps = pie->sweeps();
    ASSERT_EQ(sweeps.size(), 3u);
    EXPECT_EQ(sweeps[0].color, kSeriesRed);
    EXPECT_NEAR(sweeps[0].endAngle - sweeps[0].startAngle, 2 * M_PI * 3 / 9, 1e-9);
    EXPECT_EQ(sweeps[2].color, PieChartView::defaultSliceColor());
    EXPECT_NEAR(sweeps[2].endAngle, 3 * M_PI / 2, 1e-9);
    EXPECT_EQ(linesStarting(recorded(*pie), "text").size(), 3u);
    EXPECT_TRUE(pieOf({}).get()->sweeps().empty());
}

TEST_F(ChartViewsTest, APieIsDrawnOnItsPixelsAroundTheViewsCentre)
{
    auto pie = pieOf({1, 1, 2});
    // With the frame at (20, 40), the centre (100, 60) in the view's bounds lands at (120, 100) in
    // the window.
    pie->setFrame({20, 40, 200, 120});
    const Snapshot picture = pictureOf(pie);
    const Point c{120, 100};
    // Points 15 to 25 from the centre lie well inside radius 40: upper right in the first quarter,
    // lower right in the second, left in the half.
    EXPECT_TRUE(rgbNear(kSeriesBlue, picture.pixelAt({c.x + 15, c.y - 15})));    // top right
    EXPECT_TRUE(rgbNear(kSeriesRed, picture.pixelAt({c.x + 15, c.y + 15})));     // bottom right
    EXPECT_TRUE(rgbNear(kSeriesGreen, picture.pixelAt({c.x - 25, c.y})));        // the left half
    EXPECT_TRUE(rgbNear(kSeriesGreen, picture.pixelAt({c.x - 38, c.y})));        // just inside the rim
    // 43 left and 3 down is about 43.1 from the centre, past the rim at 40, so the white
    // background shows.
    EXPECT_TRUE(rgbNear(Color::white(), picture.pixelAt({c.x - 43, c.y + 3})));   // just outside it
}

TEST_F(ChartViewsTest, LinePointsSitOnTheRangeFromTheBottomToTheTopOfThePlot)
{
    // Value 0 maps to the plot's bottom edge, 100 to its top and 50 to its middle; 150 and -20 lie
    // outside the range and are clamped to the nearer edge.
    auto chart = lineOf({0, 50, 100});
    const Rect plot = chart->plotRect();
    struct Case {
        size_t index;
        double value;
        double y;
    } cases[] = {{0, 0, plot.maxY()}, {1, 50, plot.midY()}, {2, 100, plot.y}, {0, 150, plot.y}, {1, -20, plot.maxY()}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(chart->pointAt(c.index, c.value).y, c.y) << c.value;

    // Exactly one green stroke carries the whole three-point path, so the points are joined in a
    // single path.
    Path joined;
    joined.moveTo(chart->pointAt(0, 0));
    joined.lineTo(chart->pointAt(1, 50));
    joined.lineTo(chart->pointAt(2, 100));
    RecordingPainter painter = recorded(*chart);
    const std::string line = "path=" + RecordingPainter::describe(joined);
    int joinedStrokes = 0;
    for (const std::string& stroke : linesStarting(painter, "stroke"))
        joinedStrokes += stroke.find(line) != std::string::npos && stroke.find(RecordingPainter::describe(kSeriesGreen)) != std::string::npos;
    EXPECT_EQ(joinedStrokes, 1);
    EXPECT_EQ(linesStarting(painter, "fill").size(), 3u);   // a dot at each point
    // The y labels 0 to 100 and the three x labels; the series title is not drawn.
    std::vector<std::string> texts = linesStarting(painter, "text");
    // The y labels step by 20 from 0 to 100, six in all, and the x labels are 1, 2 and 3.
    EXPECT_EQ(texts.size(), 6u + 3u);
    for (const char* label : {"\"0\"", "\"20\"", "\"100\"", "\"3\""}) {
        bool seen = false;
        for (const std::string& text : texts) seen = seen || text.find(label) != std::string::npos;
        EXPECT_TRUE(seen) << label;
    }
    for (const std::string& text : texts) EXPECT_EQ(text.find("\"t\""), std::string::npos);
}

TEST_F(ChartViewsTest, ALineChartWithoutPointsDrawsItsAxesAndGridOnly)
{
    // Without points there are no dots and no x labels, so the six texts are the y labels alone.
    auto chart = lineOf({});
    RecordingPainter painter = recorded(*chart);
    EXPECT_TRUE(linesStarting(painter, "fill").empty());
    EXPECT_EQ(linesStarting(painter, "text").size(), 6u);
    // Five grid lines and the axes.
    EXPECT_EQ(linesStarting(painter, "stroke").size(), 6u);
}

TEST_F(ChartViewsTest, CrowdedXLabelsAreDrawnEveryKth)
{
    std::vector<double> points(40, 10);
    auto chart = lineOf(points);
    chart->setXLabels(std::vector<std::string>(40, "第10题"));
    // Forty labels across the plot must give a step above 1; the labels drawn are the ceiling of
    // 40 / step, e.g. step 3 draws indices 0, 3, ..., 39, which is 14 = (40 + 2) / 3.
    size_t step = chart->xLabelStep();
    EXPECT_GT(step, 1u);
    EXPECT_EQ(linesStarting(recorded(*chart), "text \"第10题\"").size(), (40 + step - 1) / step);
}

TEST_F(ChartViewsTest, ALineIsDrawnOnItsPixels)
{
    auto chart = lineOf({0, 50, 100});
    const Snapshot picture = pictureOf(chart);
    for (auto [index, value] : {std::pair<size_t, double>{0, 0}, {1, 50}, {2, 100}})
        EXPECT_TRUE(rgbNear(kSeriesGreen, picture.pixelAt(chart->pointAt(index, value)))) << value;
    // Half way between the first two points, on the line joining them.
    Point a = chart->pointAt(0, 0), b = chart->pointAt(1, 50);
    EXPECT_TRUE(rgbNear(kSeriesGreen, picture.pixelAt({(a.x + b.x) / 2, (a.y + b.y) / 2})));
}

}  // namespace
