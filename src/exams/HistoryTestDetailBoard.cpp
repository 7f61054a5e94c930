/*
 * Shows one test's result. requestDetail schedules getTestDetail after kRequestDelay, which sends
 * the exam record id and holds the screen until the request ends. loadPieChart draws a line chart
 * of students per question from abstr.stuQuestionNum with a rule beneath. loadUserPoints then
 * lists the score bands from detail, each a coloured title over a grid of names. cursor_ carries
 * each band's bottom into the next.
 */
#include "exams/HistoryTestDetailBoard.h"

#include "core/StringFormat.h"
#include "exams/HistoryRequest.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalScrollView.h"

using namespace platform;

namespace {

constexpr const char* kGetTestDetailCall = "getTestDetail";
constexpr double kChartHeight = 320;
constexpr double kLineGap = 20;
const Color kChartLine = Color::hex(0x3BA72A);
const Color kDetailRule = Color::hex(0x90DFC6);
const Color kSeparator = Color::hex(0xCFDADC);
const Color kNameColor = Color::hex(0x5C6569);
const Color kPassColor = Color::hex(0x63B33F);
const Color kLowPassColor = Color::hex(0xF19121);
const Color kFailColor = Color::rgb(255, 0, 0);
constexpr double kBandFontSize = 15;

struct Band {
    const char* key;
    Color color;
    // None: the band's bounds, "%@~%@".
    const char* fixedTitle;
};

}  // namespace

const ClassInfo& HistoryTestDetailBoard::classInfo()
{
    static const ClassInfo info("HistoryTestDetailBoard", &HistoryResultBoard::classInfo());
    return info;
}

// The pending call holds the screen on purpose: leaving within the delay does not withdraw it.
void HistoryTestDetailBoard::requestDetail()
{
    RunLoop::main().performAfter(shared_from_this(), kGetTestDetailCall, Value(), seconds(kRequestDelay),
                                 [this](const Value&) { getTestDetail(); });
}

void HistoryTestDetailBoard::getTestDetail()
{
    // An id stored in strExamRecordId_ wins over the record's "examRecordId".
    Value examRecordId = strExamRecordId_ ? Value(*strExamRecordId_) : dict()["examRecordId"];
    HistoryRequest::send(this, kPath, "examRecordId", examRecordId);
    // The hold starts only after the send, and handleRequest drops it once the request has failed
    // or succeeded.
    heldForReply_ = shared_from_this();
}

void HistoryTestDetailBoard::handleRequest(FormRequest& request)
{
    // Base handling runs first, so the reply is drawn before the hold is released.
    HistoryResultBoard::handleRequest(request);
    // Let go on a later pass: the request is still reporting to this screen now.
    if ((request.failed() || request.succeeded()) && heldForReply_)
        RunLoop::main().post([held = std::move(heldForReply_)] {});
}

void HistoryTestDetailBoard::loadPieChart()
{
    const double w = MainScreen::width();
    auto chart = make<LineChartView>(Rect{10, 0, w - 20, kChartHeight});
    chart->setAutoresizingMask(FlexibleSize);
    // The y axis spans 0 to 100.
    chart->setRange(0, 100);
    chart->setAxisFont(Font::system(10));
    std::vector<std::string> labels;
    std::vector<double> points;
    for (const Value& question : dictDetail()["abstr"]["stuQuestionNum"].elements()) {
        // Each point's label is the question's order and its value is that question's stuNum.
        labels.push_back(question["questionOrder"].description());
        points.push_back(question["stuNum"].toDouble());
    }
    chart->setSeries({LineSeries{"t", std::move(points), kChartLine, false}});
    chart->setXLabels(std::move(labels));
    lineChartView_ = chart;
    myScrollView->addSubview(chart);
    // The rule sits 20 below the chart: a chart bottom of 320 puts it at 340.
    addLine({0, chart->frame().maxY() + kLineGap, w, 1}, kDetailRule);
    loadUserPoints();
}

void HistoryTestDetailBoard::loadUserPoints()
{
    // Bands run from highest to lowest, and any band missing from detail is skipped. Only the last
    // band has a fixed title; the others show their bounds, e.g. scoreLow 80 and scoreHigh 89 give
    // "80~89".
    static const Band bands[] = {
        {"more90info", kPassColor, nullptr},    {"more80info", kPassColor, nullptr},
        {"more70info", kPassColor, nullptr},    {"more60info", kLowPassColor, nullptr},
        {"less60info", kFailColor, "不及格"},
    };
    // The bands start at the line's top: the first title lies 10 points below it.
    cursor_ = lineChartView_->frame().maxY() + kLineGap;
    const Value& detail = dictDetail()["detail"];
    for (const Band& band : bands) {
        const Value& info = detail[band.key];
        if (info.isNothing()) continue;
        std::string title = band.fixedTitle ? band.fixedTitle
                                            : stringWithFormat("%@~%@", {info["scoreLow"], info["scoreHigh"]});
        loadUsers(title, info["stusInfo"], band.color);
    }
}

void HistoryTestDetailBoard::loadUsers(const std::string& title, const Value& users, Color color)
{
    const double w = MainScreen::width();
    // From a cursor of 340 the title spans 350 to 370, and names start at 380. Seven names fill
    // two rows ending at 420, so the cursor becomes 435 and the content height 485.5.
    double titleBottom = addLabel(title, kBandFontSize, color, {10, cursor_ + 10, 200, 20})->frame().maxY();
    // Without names the cursor stays 10 below the title, and the separator is drawn there.
    cursor_ = titleBottom + 10;
    std::vector<std::string> names;
    for (const Value& user : users.elements()) names.push_back(user["stuName"].toText());
    if (auto bottom = addNameGrid(names, titleBottom + 10, kBandFontSize, kNameColor)) cursor_ = *bottom + 15;
    addLine({0, cursor_, w, 0.5}, kSeparator);
    // Every band resets the content height, so the last band's value is the one that stays.
    setContentHeight(cursor_ + 0.5 + 50);
}
