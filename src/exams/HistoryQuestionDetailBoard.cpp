/*
 * Draws one question's answers once the reply arrives. A pie chart of the answers comes from
 * abstr.stuQuestionData, with a rule under it. Below are the correct group and then each wrong
 * group from detail, each with its student count and a grid of names. cursor_ carries each block's
 * bottom, so the next wrong block starts 20 below it and the content ends 50 below the last.
 */
#include "exams/HistoryQuestionDetailBoard.h"

#include "core/StringFormat.h"
#include "exams/HistoryRequest.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalScrollView.h"

#include <cmath>

using namespace platform;

namespace {

const Color kQuestionRule = Color::hex(0x90DFC6);
const Color kRight = Color::rgb(0, 255, 0);
const Color kWrong = Color::rgb(255, 0, 0);
const Color kGray = Color::rgb(128, 128, 128);
// Blue, red, purple, orange and green; later slices take the chart's own colour.
const Color kSliceColors[] = {Color::rgb(0, 0, 255), Color::rgb(255, 0, 0), Color::rgb(128, 0, 128),
                              Color::rgb(255, 128, 0), Color::rgb(0, 255, 0)};
constexpr const char* kNoAnswer = "SPACE";

// Splits at every comma and keeps empty pieces: "a,,b" gives "a", "" and "b".
std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        names.push_back(text.substr(start, comma - start));
    names.push_back(text.substr(start));
    return names;
}

}  // namespace

const ClassInfo& HistoryQuestionDetailBoard::classInfo()
{
    static const ClassInfo info("HistoryQuestionDetailBoard", &HistoryResultBoard::classInfo());
    return info;
}

void HistoryQuestionDetailBoard::requestDetail()
{
    HistoryRequest::send(this, kPath, "questionRecordId", dict()["questionRecordId"]);
}

void HistoryQuestionDetailBoard::willAppear()
{
    // Refits the chart to the view's current width when the screen comes back; before the reply
    // there is no chart, so nothing happens.
    if (pieChart_) pieChart_->setFrame({0, 0, view()->width(), kChartHeight});
}

void HistoryQuestionDetailBoard::loadContent()
{
    const double w = MainScreen::width();
    const Rect chartFrame{0, 0, view()->width(), kChartHeight};
    auto chart = make<PieChartView>(chartFrame);
    chart->setAutoresizingMask(FlexibleMargins);
    // The diameter is half the screen width rounded down: 375 gives 187.
    chart->setDiameter(std::floor(w / 2));
    chart->setLabelsInSliceColors(true);
    pieChart_ = chart;
    myScrollView->addSubview(chart);
    chart->setFrame(chartFrame);
    loadSlices();
    addLine({0, kChartHeight, w, 1}, kQuestionRule);

    // The cursor starts 10 below the chart. Without a right group, the first wrong block then
    // lands at 220 + 10 + 20 = 250, the same y a right group takes.
    cursor_ = kChartHeight + 10;
    const Value& groups = dictDetail()["detail"];
    for (const Value& group : groups.elements()) {
        // Only the first group marked right is drawn; any later right group is skipped.
        if (!group["isRight"].toBool()) continue;
        loadAnswer(stringWithFormat("正确：%@", {group["answerContent"]}), kRight, kChartHeight + 30, group);
        break;
    }
    for (const Value& group : groups.elements()) {
        if (group["isRight"].toBool()) continue;
        // A wrong group whose answer is kNoAnswer is labelled "未做" instead of its raw content.
        Value shown = group["answerContent"].toText() == kNoAnswer ? Value("未做") : group["answerContent"];
        loadAnswer(stringWithFormat("错误：%@", {shown}), kWrong, cursor_ + 20, group);
    }
    setContentHeight(cursor_ + 50);
}

void HistoryQuestionDetailBoard::loadSlices()
{
    std::vector<PieSlice> slices;
    for (const Value& item : dictDetail()["abstr"]["stuQuestionData"].elements()) {
        PieSlice slice{item["answerContent"].toText(), item["ratio"].toDouble(), std::nullopt};
        // Slices past the fifth keep no colour of their own.
        if (slices.size() < std::size(kSliceColors)) slice.color = kSliceColors[slices.size()];
        slices.push_back(std::move(slice));
    }
    pieChart_->setSlices(std::move(slices));
}

void HistoryQuestionDetailBoard::loadAnswer(const std::string& text, Color color, double y, const Value& group)
{
    SignalLabel* answer = addLabel(text, 18, color, {15, y, 200, 20});
    Rect a = answer->frame();
    // The count label sits 100 right of the answer label, and the cursor first moves to its
    // bottom, y + 20.
    cursor_ = addLabel(stringWithFormat("( %@人 )", {group["stuNum"]}), 12, kGray, {a.x + 100, a.y, 200, 20})->frame().maxY();
    // Names start 5 below the answer label. A non-empty grid moves the cursor to the grid's
    // bottom.
    if (auto bottom = addNameGrid(splitNames(group["stuNames"].toText()), a.maxY() + 5, 14, kGray)) cursor_ = *bottom;
}
