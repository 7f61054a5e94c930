#include "core/DataUtils.h"
#include "core/EmojiTable.h"
#include "messaging/ChatRowHeights.h"
#include "core/FaceSelectView.h"
#include "core/MojiFaceView.h"
#include "messaging/MojiView.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/base/Utf16.h"
#include "platform/base/Value.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// Every item of a layout, as the sink hands them over.
std::vector<MojiView::Piece> laidOutPieces(const std::string& text, double maxWidth)
{
    std::vector<MojiView::Piece> pieces;
    MojiView::PieceSink sink = [&](const MojiView::Piece& piece) { pieces.push_back(piece); };
    MojiView::layout(text, maxWidth, &sink);
    return pieces;
}

std::string describePieces(const std::vector<MojiView::Piece>& pieces)
{
    std::string text;
    for (const MojiView::Piece& p : pieces)
        text += (p.emoji ? "I " : "C ") + std::string(p.text) + " " + RecordingPainter::describe(p.frame) + "\n";
    return text;
}

// The layout's edge cases: sizes, item counts and the last item's place as the chat has always
// laid them out (characters at the bundled system face, 14 points).
TEST_F(ChatLayoutTest, EdgeCasesKeepTheirSizesAndPlacesAndTheViewHoldsNoViewPerItem)
{
    std::string nine = tokens(9), cjk;
    for (int i = 0; i < 30; ++i) cjk += "字";
    struct Case {
        const char* name;
        std::string text;
        double maxWidth;
        Size size;
        size_t items;
        Rect last;
    } cases[] = {
        {"empty", "", 150, {0, 18}, 0, {}},
        {"nine tokens, the ninth at 144", nine, 150, {162, 18}, 9, {144, 0, 18, 18}},
        {"a tenth token wraps", nine + "[微笑]", 150, {150, 36}, 10, {0, 18, 18, 18}},
        {"lone [", "[", 150, {4.732421875, 18}, 1, {0, 0, 4.732421875, 20.2724609375}},
        {"lone ]", "]", 150, {4.732421875, 18}, 1, {0, 0, 4.732421875, 20.2724609375}},
        {"] then [ with no ] after", "a][b", 150, {25.9990234375, 18}, 4, {17.3466796875, 0, 8.65234375, 20.2724609375}},
        {"run, ], bracketed piece", "ab][x]", 150, {39.2666015625, 18}, 4, {21.2666015625, 0, 18, 18}},
        {"unknown token takes its place", "[未知]", 150, {18, 18}, 1, {0, 0, 18, 18}},
        {"one line", "你好", 150, {28, 18}, 2, {14, 0, 14, 20.2724609375}},
        {"latin over two lines", "The quick brown fox jumps over the lazy dog", 150, {150, 36}, 43,
         {121.23828125, 18, 7.896484375, 20.2724609375}},
        {"thirty ideographs", cjk, 150, {150, 54}, 30, {98, 36, 14, 20.2724609375}},
        {"newline", "a\nb", 150, {16.5341796875, 18}, 3, {7.8818359375, 0, 8.65234375, 20.2724609375}},
        {"combining mark", "e\xCC\x81", 150, {21.755859375, 18}, 2, {7.755859375, 0, 14, 20.2724609375}},
        {"outside the basic plane", "\xF0\x9F\x98\x80", 150, {14.5947265625, 18}, 1, {0, 0, 14.5947265625, 20.2724609375}},
        {"broken bytes", "\xFF\xFE", 150, {28.7109375, 18}, 2, {14.35546875, 0, 14.35546875, 20.2724609375}},
        {"joiners of no width", "\xE2\x80\x8D\xE2\x80\x8D", 150, {0, 18}, 2, {0, 0, 0, 20.2724609375}},
        {"width 0 wraps before the first item", "a", 0, {150, 36}, 1, {0, 18, 7.8818359375, 20.2724609375}},
        {"width 0, empty", "", 0, {0, 18}, 0, {}},
        {"[ inside a bracketed piece", "[a[b]c", 150, {25.1396484375, 18}, 2, {18, 0, 7.1396484375, 20.2724609375}},
        {"token inside a run", "ab[微笑]cd", 150, {50.353515625, 18}, 5, {41.673828125, 0, 8.6796875, 20.2724609375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MojiView::Piece> pieces = laidOutPieces(c.text, c.maxWidth);
        EXPECT_EQ(MojiView::layout(c.text, c.maxWidth), c.size);
        ASSERT_EQ(pieces.size(), c.items);
        if (c.items) {
            EXPECT_EQ(pieces.back().frame, c.last);
        }

        // The view keeps the same items (those that take room), as places, not as views.
        MojiView view;
        view.setContent(c.text, c.maxWidth);
        EXPECT_EQ(view.frame(), (Rect{0, 0, c.size.width, c.size.height}));
        EXPECT_TRUE(view.subviews().empty());
        std::vector<MojiView::Piece> shown;
        for (const MojiView::Piece& p : pieces)
            if (p.emoji || p.frame.width > 0) shown.push_back(p);
        EXPECT_EQ(describePieces(view.piecesIn({-1000, -1000, 3000, 3000})), describePieces(shown));

        // Shown from a row that holds the text, the view shows the same.
        MojiView fromRow;
        fromRow.setContent(platform::Value::dict({{"content", platform::Value(std::string(c.text))}}), "content", c.maxWidth);
        EXPECT_EQ(fromRow.frame(), view.frame());
        EXPECT_EQ(fromRow.displayText(), std::string(c.text));
        EXPECT_EQ(describePieces(fromRow.piecesIn({-1000, -1000, 3000, 3000})), describePieces(shown));
    }
}

// Drawn by itself, the view looks exactly as a label per character and a picture per token at
// the same places would.
TEST_F(ChatLayoutTest, TheViewDrawsAsAViewPerItemWould)
{
    const std::string text = "Hi [微笑]你好，世界 a\nb e\xCC\x81 \xF0\x9F\x98\x80 [未知] \xFF tail text that wraps "
                             "over lines 字字字字字字字字[撇嘴][撇嘴]\xE2\x80\x8D.";
    auto view = make<MojiView>();
    view->setContent(text, 150);
    auto items = make<View>(view->frame());
    for (const MojiView::Piece& p : laidOutPieces(text, 150)) {
        if (p.emoji) {
            auto picture = make<ImageView>(p.frame);
            if (const std::string* image = EmojiTable::shared().imageFor(p.text)) picture->setImageNamed(*image);
            items->addSubview(picture);
            continue;
        }
        auto label = make<Label>(p.frame);
        label->setFont(Font::system(MojiView::kFontSize));
        label->setText(std::string(p.text));
        items->addSubview(label);
    }
    ASSERT_GT(view->frame().height, 60);
    Snapshot drawn(Size{200, 100}), expected(Size{200, 100});
    drawViewTree(*view, drawn.painter());
    drawViewTree(*items, expected.painter());
    int differing = 0, inked = 0;
    for (double y = 0.25; y < 100; y += 0.5) {
        for (double x = 0.25; x < 200; x += 0.5) {
            differing += drawn.pixelAt({x, y}) != expected.pixelAt({x, y});
            inked += drawn.pixelAt({x, y}) != Color::white();
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 1000);
}

// An own bubble of several lines is one colour through its body wherever it lies: its caps
// and its middle meet without a lighter line, also on a fraction of a pixel.
TEST_F(ChatLayoutTest, AnOwnBubbleIsOneColourDownItsBodyAtAFractionalPlace)
{
    for (const double y : {10.0, 10.3, 10.25, 10.8}) {
        SCOPED_TRACE(y);
        auto page = make<View>(Rect{0, 0, 240, 140});
        page->setBackgroundColor(Color::white());
        auto bubble = make<ImageView>(Rect{20.3, y, 180, 97.4});
        // As a chat row stretches its own bubble.
        bubble->setImage(Image::named("chat_me_bg")->stretchable(10, 15));
        page->addSubview(bubble);
        Snapshot drawn(Size{240, 140});
        drawViewTree(*page, drawn.painter());
        const double x = bubble->frame().midX();
        const Color body = drawn.pixelAt({x, bubble->frame().midY()});
        EXPECT_GT(body.g, body.r + 40) << "the bubble's green";
        // Every device pixel from the first wholly inside the bubble to the last.
        const double step = 1 / Snapshot::kPixelsPerPoint;
        int off = 0;
        for (double at = std::ceil(y * 2 + 2) / 2 + step / 2; at < bubble->frame().maxY() - 1; at += step) {
            const Color c = drawn.pixelAt({x, at});
            if (std::abs(int(c.r) - int(body.r)) + std::abs(int(c.g) - int(body.g)) + std::abs(int(c.b) - int(body.b)) > 3) {
                ++off;
                ADD_FAILURE() << "at " << at << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b) << " in a body of "
                              << int(body.r) << "," << int(body.g) << "," << int(body.b);
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// A painter whose clip is a fixed box of the view drawn.
class ClippedRecordingPainter : public RecordingPainter {
public:
    explicit ClippedRecordingPainter(Rect clip) : clip_(clip) {}
    Rect clipBounds() const override { return clip_; }

private:
    Rect clip_;
};

// A long text draws the items that reach into the clip, each where the layout placed it, and
// no other, however long it is.
TEST_F(ChatLayoutTest, ALongTextDrawsOnlyWhatLiesInTheClip)
{
    std::string text;
    while (text.size() < 600000) text += "长消息 long [微笑]\xE2\x80\x8D";
    MojiView view;
    view.setContent(text, 150);
    ASSERT_GT(view.frame().height, 100000);
    const std::vector<MojiView::Piece> all = laidOutPieces(text, 150);
    for (Rect clip : {Rect{0, 0, 320, 568}, Rect{0, 50000.5, 320, 568}, Rect{60, view.frame().height - 100, 40, 300}}) {
        SCOPED_TRACE(RecordingPainter::describe(clip));
        std::vector<std::string> expected;
        for (const MojiView::Piece& p : all) {
            const Rect& f = p.frame;
            if (f.maxX() <= clip.x || f.x >= clip.maxX() || f.maxY() <= clip.y || f.y >= clip.maxY()) continue;
            if (!p.emoji && f.width <= 0) continue;   // a joiner shows nothing
            expected.push_back((p.emoji ? "image " : "text ") + std::string(p.text) + " rect=" + RecordingPainter::describe(f));
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_LT(expected.size(), 1000u);
        ClippedRecordingPainter painter(clip);
        view.draw(painter, view.bounds());
        std::vector<std::string> drawn;
        for (const std::string& line : painter.lines()) {
            const bool image = line.rfind("image ", 0) == 0;
            // The token's text stands for its picture's name.
            std::string what = image ? "[微笑]" : line.substr(6, line.find('"', 6) - 6);
            drawn.push_back((image ? "image " : "text ") + what + " rect=" + line.substr(line.find("rect=") + 5, line.find(' ', line.find("rect=")) - line.find("rect=") - 5));
        }
        EXPECT_EQ(drawn, expected);
    }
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

// A painter that records what is drawn within a clip of its own.
class ClippedPainter : public RecordingPainter {
public:
    explicit ClippedPainter(Rect clip) : clip_(clip) {}
    Rect clipBounds() const override { return clip_; }

private:
    Rect clip_;
};

// What a comment line drew: each glyph ("B" blue, "G" grey) or picture ("I") at its place.
struct Drawn {
    std::string kinds;
    std::vector<Point> places;
};

Drawn drawnBy(const RecordingPainter& painter)
{
    const std::string blue = RecordingPainter::describe(Color::rgb(69, 108, 151));
    const std::string grey = RecordingPainter::describe(Color::rgb(137, 137, 137));
    Drawn drawn;
    for (const std::string& l : painter.lines()) {
        const bool image = l.rfind("image ", 0) == 0;
        if (image)
            drawn.kinds += "I";
        else if (l.rfind("text ", 0) == 0)
            drawn.kinds += l.find(blue) != std::string::npos ? "B" : l.find(grey) != std::string::npos ? "G" : "?";
        else
            continue;
        const std::string rect = l.substr(l.find("rect=") + 5);
        const size_t comma = rect.find(',');
        drawn.places.push_back({std::stod(rect.substr(0, comma)), std::stod(rect.substr(comma + 1))});
    }
    return drawn;
}

// A comment line as its hosts show it: the height they reserve for the runs at the width, the
// view framed so; then what it draws whole, and what it draws when clipped to its second line.
struct CommentCase {
    std::string what;
    std::vector<std::string> runs;
    std::string name;
    double width;
    double height;                                    // the reported size
    std::string kinds;                                // what is drawn, in order
    std::vector<std::pair<size_t, Point>> places;     // some of the items' places
};

void checkCommentLine(const CommentCase& c)
{
    SCOPED_TRACE(c.what);
    Value runs = Value::array();
    for (const std::string& run : c.runs) runs.append(run);
    const double height = DataUtils::sharedInstance()->getContentSize(runs, c.width);
    EXPECT_EQ(height, c.height);
    MojiFaceView line;
    line.setFrame({0, 0, c.width, height});
    line.setCommentName(c.name);
    line.showMessage(runs, c.width);
    RecordingPainter painter;
    line.draw(painter, line.bounds());
    const Drawn drawn = drawnBy(painter);
    EXPECT_EQ(drawn.kinds, c.kinds);
    ASSERT_EQ(drawn.places.size(), c.kinds.size());
    for (const auto& [item, place] : c.places) {
        ASSERT_LT(item, drawn.places.size());
        EXPECT_NEAR(drawn.places[item].x, place.x, 1e-6) << item;
        EXPECT_EQ(drawn.places[item].y, place.y) << item;
    }
    // Clipped to a band of the second line, exactly that line's items are drawn.
    ClippedPainter band({0, MojiFaceView::kLineStep + 4, c.width, 8});
    line.draw(band, line.bounds());
    std::vector<Point> second;
    for (const Point& p : drawn.places)
        if (p.y == MojiFaceView::kLineStep) second.push_back(p);
    EXPECT_EQ(drawnBy(band).places, second);
}

TEST_F(ChatLayoutTest, CommentLinesKeepTheirSizesAndPlaces)
{
    const double glyph = TextMeasurer::glyphWidth("一", Font::system(MojiFaceView::kFontSize));
    ASSERT_GT(glyph, 12);
    // Characters go on a line while the pen is at most the width less a face (222 of 240).
    const size_t perLine = static_cast<size_t>(std::floor(222 / glyph)) + 1;
    std::string line;
    for (size_t i = 0; i < perLine; ++i) line += "一";
    // Hosts reserve the height of the same rule with characters measured at 16 points.
    const double hostGlyph = TextMeasurer::glyphWidth("一", Font::system(16));
    const size_t hostPerLine = static_cast<size_t>(std::floor(222 / hostGlyph)) + 1;
    auto hostHeight = [&](size_t characters) { return 24.0 * double((characters + hostPerLine - 1) / hostPerLine); };
    const std::vector<std::string> faces13(13, "[微笑]");
    const std::vector<std::string> faces14(14, "[微笑]");
    const CommentCase cases[] = {
        // The name twice (both equal to it), "好", the face, then "[未知]" letter by letter.
        {"name coloured", {"张老师:", "好", "[微笑]", "[未知]", "张老师:"}, "张老师:", 240, 24, "BBBBGIGGGGBBBB", {{0, {0, 0}}}},
        {"no runs", {}, "", 240, 24, "", {}},
        {"thirteen faces", faces13, "", 240, 24, std::string(13, 'I'), {{12, {216, 0}}}},
        // Thirteen faces end at 234, past 222: the fourteenth starts a line 24 lower.
        {"fourteen faces", faces14, "", 240, 48, std::string(14, 'I'), {{12, {216, 0}}, {13, {0, 24}}}},
        {"a face then text", {"[微笑]", "一一"}, "", 240, 24, "IGG", {{1, {18, 0}}, {2, {18 + glyph, 0}}}},
        {"a full line", {line}, "", 240, hostHeight(perLine), std::string(perLine, 'G'), {{perLine - 1, {glyph * double(perLine - 1), 0}}}},
        {"one past a full line", {line + "一"}, "", 240, hostHeight(perLine + 1), std::string(perLine + 1, 'G'), {{perLine, {0, 24}}}},
        // Past 12 at once: a character a line.
        {"narrow", {"一一一"}, "", 30, 72, "GGG", {{0, {0, 0}}, {1, {0, 24}}, {2, {0, 48}}}},
    };
    for (const CommentCase& c : cases) checkCommentLine(c);
    MojiFaceView named;
    named.setCommentName("张老师:");
    named.showMessage(Value::array({"张老师:", "好", "[微笑]", "[未知]", "张老师:"}), 240);
    EXPECT_EQ(named.displayText(), "张老师:好[微笑][未知]张老师:");
}

// A comment of 200,000 characters of many kinds from another user: a frame draws only the
// characters within the clip, a screenful, and drawing it again places nothing again.
TEST_F(ChatLayoutTest, ALongCommentDrawsOnlyWhatShowsAndIsPlacedOnce)
{
    std::string text;
    for (size_t i = 0; i < 200000; ++i) text += toUtf8(static_cast<char32_t>(0x4E00 + i % 20000));
    Value runs = Value::array({Value("张老师:"), Value(text)});
    const double height = DataUtils::sharedInstance()->getContentSize(runs, 240);
    ASSERT_GT(height, 100000);
    MojiFaceView line;
    line.setFrame({0, 0, 240, height});
    line.setCommentName("张老师:");
    const size_t before = MojiFaceView::itemsPlaced();
    line.showMessage(runs, 240);
    // A screen of 480 points scrolled into the middle: at most 21 lines of at most 17 glyphs.
    const Rect screen{0, std::floor(height / 2), 240, 480};
    const size_t bound = 21 * 17;
    ClippedPainter first(screen);
    line.draw(first, line.bounds());
    const size_t placed = MojiFaceView::itemsPlaced() - before;
    EXPECT_GE(placed, 200000u);
    EXPECT_LE(placed, 200004u);
    const Drawn drawn = drawnBy(first);
    EXPECT_GT(drawn.kinds.size(), 100u);
    EXPECT_LE(drawn.kinds.size(), bound);
    const auto outside = std::count_if(drawn.places.begin(), drawn.places.end(), [&](const Point& p) {
        return p.y + MojiFaceView::kLineStep <= screen.y || p.y >= screen.maxY();
    });
    EXPECT_EQ(outside, 0);
    // Again, as at the next frame and after the row is shown again with the same comment.
    line.showMessage(runs, 240);
    ClippedPainter again(screen);
    line.draw(again, line.bounds());
    EXPECT_EQ(MojiFaceView::itemsPlaced() - before, placed);
    EXPECT_EQ(drawnBy(again).places, drawn.places);
    // Past the view's end nothing is drawn.
    ClippedPainter below({0, height + 100, 240, 480});
    line.draw(below, line.bounds());
    EXPECT_EQ(drawnBy(below).kinds, "");
    // A new width places it anew.
    line.showMessage(runs, 200);
    ClippedPainter narrower(screen);
    line.draw(narrower, line.bounds());
    EXPECT_GE(MojiFaceView::itemsPlaced() - before, 2 * placed);
}

}  // namespace
