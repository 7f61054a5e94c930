#include "core/EmojiTable.h"
#include "messaging/ChatRowHeights.h"
#include "core/FaceSelectView.h"
#include "core/MojiFaceView.h"
#include "messaging/MojiView.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ChatLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { EmojiTable::shared() = EmojiTable::fromBundle(); }
    void TearDown() override { EmojiTable::shared() = EmojiTable(); }
};

std::string tokens(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) text += "[微笑]";
    return text;
}

Value textRow(const std::string& content, const std::string& date)
{
    return Value::dict({{"contentType", 1}, {"content", content}, {"sendDate", date}});
}

TEST_F(ChatLayoutTest, TokensLayOutFontIndependently)
{
    struct Case {
        int count;
        Size size;
    } cases[] = {{0, {0, 18}}, {9, {162, 18}}, {10, {150, 36}}, {3, {54, 18}}};
    for (const Case& c : cases) EXPECT_EQ(MojiView::layout(tokens(c.count), 150), c.size) << c.count;
}

TEST_F(ChatLayoutTest, ScanAlternatesPlainAndBracketedPieces)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {{"ab][x]", {"ab]", "[x]", ""}}, {"[a[b]", {"[a[b]", ""}}, {"[", {"["}}, {"", {""}}};
    for (const Case& c : cases) {
        std::vector<std::string_view> pieces;
        MojiView::getImageRange(c.text, pieces);
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.text;
    }
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "[]";
    std::vector<std::string_view> pieces;
    MojiView::getImageRange(many, pieces);
    EXPECT_EQ(pieces.size(), 20001u);
}

TEST_F(ChatLayoutTest, RowHeightsByKindAndTimeLabel)
{
    struct Case {
        Value row;
        bool first;
        std::string height;   // "" when none is stored
    } cases[] = {
        {textRow(tokens(9), "20240101 10:00:00"), false, "70"},
        {textRow(tokens(10), "20240101 10:00:00"), false, "76"},
        {textRow(tokens(9), "20240101 10:00:00"), true, "100"},
        {textRow(tokens(10), "20240101 10:00:00"), true, "106"},
        {Value::dict({{"contentType", 2}, {"sendDate", "20240101 10:00:00"}}), false, "115"},
        {Value::dict({{"contentType", 2}, {"sendDate", "20240101 10:00:00"}}), true, "145"},
        {Value::dict({{"contentType", 3}, {"sendDate", "20240101 10:00:00"}}), false, "25"},
        {Value::dict({{"contentType", 4}, {"sendDate", "20240101 10:00:00"}}), false, ""},
    };
    Value previous = textRow("", "20240101 10:00:00");
    for (const Case& c : cases) {
        ChatRowHeights::mark(c.row, c.first ? nullptr : &previous);
        EXPECT_EQ(c.row["height"].toText(), c.height);
        EXPECT_EQ(c.row["height"].toDouble(), c.height.empty() ? 0 : std::stod(c.height));
    }
}

TEST_F(ChatLayoutTest, TimeLabelsFollowTheFiveMinuteGap)
{
    auto labels = [](std::vector<std::string> dates) {
        Value rows = Value::array();
        for (const auto& d : dates) rows.append(textRow("x", d));
        ChatRowHeights::markAll(rows);
        std::vector<bool> shown;
        for (const Value& r : rows.elements()) shown.push_back(r["showTime"].toBool());
        return shown;
    };
    EXPECT_EQ(labels({"20240101 10:00:00", "20240101 10:04:59", "20240101 10:09:59"}),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ(labels({"20240101 10:09:59", "20240101 10:04:59", "20240101 10:00:00"}),
              (std::vector<bool>{true, true, false}));
    EXPECT_EQ(labels({"garbled", "20240101 10:00:00"}), (std::vector<bool>{false, false}));
}

// A label with no date to show would leave a blank 30-point band above the row.
TEST_F(ChatLayoutTest, ARowWhoseDateCannotBeShownHasNoTimeBand)
{
    struct Case {
        std::string date;
        std::optional<std::string> previous;
        std::string height;
    } cases[] = {
        {"20160430 10:00:00", std::nullopt, "100"},
        {"garbled", std::nullopt, "70"},
        {"", std::nullopt, "70"},
        {"20160431 10:00:00", std::nullopt, "70"},
        {"20150229 10:00:00", std::nullopt, "70"},
        {"20160301 08:05:60", std::nullopt, "70"},
        {"20160431 10:00:00", "20160430 09:00:00", "70"},
        {"20160501 10:00:00", "20160431 09:00:00", "70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date + " after " + c.previous.value_or("nothing"));
        Value row = textRow(tokens(9), c.date);
        Value previous = textRow("", c.previous.value_or(""));
        ChatRowHeights::mark(row, c.previous ? &previous : nullptr);
        EXPECT_EQ(row["height"].toText(), c.height);
        EXPECT_EQ(row["showTime"].toBool(), c.height == "100");
    }
}

TEST_F(ChatLayoutTest, EmojiCellTags)
{
    EXPECT_EQ(FaceSelectView::cellTag(1, 5, 2), 40);
    EXPECT_EQ(FaceSelectView::cellTag(2, 0, 0), 41);
    for (int page = 0; page < 3; ++page) EXPECT_EQ(FaceSelectView::cellTag(page, 6, 2), 0);
    EXPECT_EQ(FaceSelectView::tokenForTag(1), "[微笑]");
    EXPECT_EQ(FaceSelectView::tokenForTag(999), "");
}

TEST_F(ChatLayoutTest, CommentLineColoursOnlyTheNameAndDrawsUnknownTokensAsText)
{
    MojiFaceView line;
    line.setCommentName("张老师:");
    line.showMessage(Value::array({"张老师:", "好", "[微笑]", "[未知]", "张老师:"}), 240);
    RecordingPainter painter;
    line.draw(painter, line.bounds());
    const std::string blue = RecordingPainter::describe(Color::rgb(69, 108, 151));
    const std::string grey = RecordingPainter::describe(Color::rgb(137, 137, 137));
    std::string drawn;   // each glyph, "B" blue or "G" grey, and "I" for a picture
    for (const std::string& l : painter.lines()) {
        if (l.rfind("image ", 0) == 0) drawn += "I";
        if (l.rfind("text ", 0) != 0) continue;
        drawn += l.find(blue) != std::string::npos ? "B" : l.find(grey) != std::string::npos ? "G" : "?";
    }
    // The name twice (both equal to it), "好", the face, then "[未知]" letter by letter.
    EXPECT_EQ(drawn, "BBBBGIGGGGBBBB");
    EXPECT_EQ(line.displayText(), "张老师:好[微笑][未知]张老师:");
}

TEST_F(ChatLayoutTest, CommentLineWrapsOncePastTheWidthLessAFace)
{
    MojiFaceView line;
    Value runs = Value::array();
    for (int i = 0; i < 14; ++i) runs.append("[微笑]");
    line.showMessage(runs, 240);
    RecordingPainter painter;
    line.draw(painter, line.bounds());
    std::vector<std::string> rects;
    for (const std::string& l : painter.lines())
        if (l.rfind("image ", 0) == 0) rects.push_back(l.substr(l.find("rect=") + 5));
    ASSERT_EQ(rects.size(), 14u);
    // Thirteen faces end at 234, past 222: the fourteenth starts a line 24 lower.
    EXPECT_EQ(rects[12], "216,0,18,18");
    EXPECT_EQ(rects[13], "0,24,18,18");
}

}  // namespace
