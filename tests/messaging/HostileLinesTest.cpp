// A text of letters each under thirty marks, a million characters long, from a hostile server:
// each place that shows it hands the font engine about what its lines can show, counted in
// characters of every kind (a mark costs shaping as a letter does), and looks as it does with a
// short text cut at the same place.
#include "campus/CheckinCell.h"
#include "campus/StudentCell.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/MapAnnotation.h"
#include "platform/ui/MapView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/UiTestSupport.h"
#include "public/NotesCell.h"
#include "support/RepeatedText.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/ClassDetailCell.h"
#include "timetable/ClassNoteCell.h"

#include <functional>
#include <string>

using namespace platform;

namespace hostile_lines {

// "a" and thirty combining marks, over and over, to `characters` characters.
std::string markedLetters(size_t characters)
{
    const std::string cluster = "a" + repeatedText("\u0301", 30);
    return repeatedText(cluster, characters / 31);
}

constexpr size_t kHostileCharacters = 1000000;
// A short text of the same kind: still longer than any of the places shows.
constexpr size_t kShortCharacters = 20000;

// What a text of a few lines may hand over for one showing: a few passes over a few lines of a
// 320-point screen, a character being at least a tenth of an em wide.
constexpr size_t kMostLaidOutPerText = 2000;
// What a text shown up to a screen's height may hand over, for each screen: a few passes over a
// screen of lines.
constexpr size_t kMostLaidOutPerScreen = 6000;

template <class Call>
size_t laidOutBy(Call&& call)
{
    const size_t before = TextMeasurer::charactersLaidOut();
    call();
    return TextMeasurer::charactersLaidOut() - before;
}

struct Place {
    const char* what;
    Size size;
    size_t texts;  // the hostile texts it shows
    std::function<std::shared_ptr<View>(const std::string&)> show;
    // The screens' height of a hostile text's lines it shows at most, on top of a few lines for
    // each text.
    size_t screens = 0;
};

std::shared_ptr<View> label(const std::string& text, int lines)
{
    auto made = std::make_shared<Label>(Rect{0, 0, 200, 21.0 * lines});
    made->setNumberOfLines(lines);
    made->setText(text);
    return made;
}

// A label of that many lines (0: any number) sized to its text, wrapped at 300 points.
std::shared_ptr<View> sizedLabel(const std::string& text, int lines)
{
    auto made = std::make_shared<Label>(Rect{0, 0, 300, 10});
    made->setNumberOfLines(lines);
    made->setText(text);
    made->sizeToFit();
    return made;
}

// A lesson note's row and a lesson detail's note row showing the text, each at its height.
std::shared_ptr<ClassNoteCell> noteRow(const std::string& text)
{
    Value notes = Value::array({Value::dict({{"courseName", "数学"}, {"content", text}, {"voiceRecordUrl", ""},
                                             {"commentNum", "0"}, {"praiseNum", "0"}})});
    ClassNoteCell::writeHeights(notes);
    auto cell = make<ClassNoteCell>(CellStyle::Default, "cell");
    cell->initSelf();
    cell->setDictNote(notes.at(0));
    cell->load();
    cell->setFrame({0, 0, 320, notes.at(0)["height"].toDouble()});
    return cell;
}

std::shared_ptr<ClassDetailCell> detailRow(const std::string& text, const std::string& name)
{
    auto cell = make<ClassDetailCell>(CellStyle::Default, "cell");
    cell->initSelf();
    cell->setDictNote(Value::dict({{"userNickName", name}, {"content", text}, {"voiceRecordUrl", ""},
                                   {"commentNum", "0"}, {"praiseNum", "0"}}));
    cell->load();
    cell->setFrame({0, 0, 320, 50 + ClassDetailCell::contentHeight(text)});
    return cell;
}

const Place kPlaces[] = {
    {"a one-line label", {200, 21}, 1, [](const std::string& text) { return label(text, 1); }},
    {"a label of three lines", {200, 63}, 1, [](const std::string& text) { return label(text, 3); }},
    {"a notice row",
     {320, 200},
     3,
     [](const std::string& text) -> std::shared_ptr<View> {
         Value note = Value::dict({{"title", text}, {"description", text}, {"academySign", text},
                                   {"visitCount", "3"}, {"createDate", "2016-03-28"}});
         NotesCell::writeHeight(note);
         auto cell = make<NotesCell>(CellStyle::Default, "cell");
         cell->initSelf();
         cell->setDictNote(note);
         cell->load();
         cell->setFrame({0, 0, 320, std::min(note["height"].toDouble(), 200.0)});
         return cell;
     }},
    {"a people row",
     {320, 120},
     size_t(StudentCell::kSlots),
     [](const std::string& text) -> std::shared_ptr<View> {
         auto cell = make<StudentCell>(CellStyle::Default, "cell");
         cell->initSelf();
         for (int slot = 0; slot < StudentCell::kSlots; ++slot)
             cell->setDictUser(slot, Value::dict({{"id", 100 + slot}, {"nickName", text}, {"picUrl", ""}, {"friendStatus", 0}}));
         cell->load();
         cell->setFrame({0, 0, 320, 120});
         return cell;
     }},
};

// The place showing the text, drawn with the measuring caches empty, and the characters that
// handed over.
struct Shown {
    std::unique_ptr<Snapshot> picture;
    size_t laid = 0;
};

Shown shownIn(const Place& place, const std::string& text)
{
    TextMeasurer::clearCaches();
    Shown shown{std::make_unique<Snapshot>(place.size)};
    shown.laid = laidOutBy([&] {
        auto view = place.show(text);
        view->layoutIfNeeded();
        drawViewTree(*view, shown.picture->painter());
    });
    return shown;
}

// Points (every half point) whose pixels differ between two pictures of that size.
int differingPoints(Size size, const Snapshot& a, const Snapshot& b)
{
    int differing = 0;
    for (double y = 0.25; y < size.height; y += 0.5)
        for (double x = 0.25; x < size.width; x += 0.5) differing += a.pixelAt({x, y}) != b.pixelAt({x, y});
    return differing;
}

class HostileLinesTest : public UiTest {};

TEST_F(HostileLinesTest, EachPlaceHandsOverWhatItsLinesShowAndLooksAsAShortTextDoes)
{
    const std::string hostile = markedLetters(kHostileCharacters);
    const std::string shortText = markedLetters(kShortCharacters);
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.what);
        const Shown given = shownIn(place, hostile), cut = shownIn(place, shortText);
        EXPECT_LT(given.laid, place.texts * kMostLaidOutPerText);
        EXPECT_EQ(given.laid, cut.laid);
        EXPECT_EQ(differingPoints(place.size, *given.picture, *cut.picture), 0);
    }
}

// A measure with a line limit keeps what a short text cut at the same place keeps.
TEST(HostileLinesMeasureTest, AMeasureWithALineLimitHandsOverThoseLinesWorth)
{
    const std::string hostile = markedLetters(kHostileCharacters);
    const std::string shortText = markedLetters(kShortCharacters);
    const Font font = Font::system(15);
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        TextMeasurer::clearCaches();
        TextMetrics metrics;
        const size_t laid = laidOutBy([&] { metrics = TextMeasurer::measure(hostile, font, {240, TextMeasurer::kNoLimit}, lines); });
        EXPECT_LT(laid, kMostLaidOutPerText);
        TextMeasurer::clearCaches();
        const TextMetrics cut = TextMeasurer::measure(shortText, font, {240, TextMeasurer::kNoLimit}, lines);
        EXPECT_EQ(metrics.size, cut.size);
        EXPECT_EQ(metrics.lineCount, cut.lineCount);
        EXPECT_EQ(metrics.keptBytes, cut.keptBytes);
        EXPECT_TRUE(metrics.more);
    }
}

// A megabyte of words and ideographs where a row or a label measures a server's text with no
// limit of its own: a name as wide as its text, a name or a note as tall as its lines, a title or
// a label sized to its whole text.
// Each is measured up to what the row shows (the row's width, a screen's height), so it hands over
// about that and looks as a short text does.
TEST_F(HostileLinesTest, RowsMeasureAServersTextUpToWhatTheyShow)
{
    // A row that grows with its text shows a fixed number of screens of it at most; its picture
    // covers all of it.
    const size_t rowScreens = MainScreen::kMostScreensOfText;
    const Size tall{320, rowScreens * MainScreen::height() + 200};
    const Place places[] = {
        kPlaces[3],
        {"a roll-call row",
         {320, 120},
         size_t(CheckinCell::kSlots),
         [](const std::string& text) -> std::shared_ptr<View> {
             auto cell = make<CheckinCell>(CellStyle::Default, "cell");
             cell->initSelf();
             for (int slot = 0; slot < CheckinCell::kSlots; ++slot)
                 cell->setDictUser(slot, Value::dict({{"stuName", text}, {"stuPicUrl", ""}, {"signStatus", slot % 2}}));
             cell->load();
             cell->setFrame({0, 0, 320, 120});
             return cell;
         }},
        {"a lesson note row", tall, 1, [](const std::string& text) -> std::shared_ptr<View> { return noteRow(text); },
         rowScreens},
        {"a lesson detail's note row",
         tall,
         2,
         [](const std::string& text) -> std::shared_ptr<View> { return detailRow(text, text); },
         rowScreens},
        {"a button's title",
         {320, 44},
         1,
         [](const std::string& text) -> std::shared_ptr<View> {
             auto button = std::make_shared<Button>(Rect{0, 0, 320, 44});
             button->setTitle(text);
             button->setTitleColor(Color::black());
             return button;
         }},
        {"a label of one line sized to its text", {320, 40}, 1, [](const std::string& text) { return sizedLabel(text, 1); }},
        {"a label of any number of lines sized to its text",
         {320, 600},
         1,
         [](const std::string& text) { return sizedLabel(text, 0); },
         1},
        {"a label that shrinks its font to fit",
         {200, 21},
         1,
         [](const std::string& text) -> std::shared_ptr<View> {
             auto made = std::make_shared<Label>(Rect{0, 0, 200, 21});
             made->setAdjustsFontSizeToFitWidth(true);
             made->setText(text);
             return made;
         }},
        // Drawn texts: a chart's or a map's text is laid out up to what its rectangle shows.
        {"a pie chart's slice title",
         {320, 240},
         1,
         [](const std::string& text) -> std::shared_ptr<View> {
             auto chart = std::make_shared<PieChartView>(Rect{0, 0, 320, 240});
             chart->setDiameter(120);
             chart->setSlices({{text, 3, {}}, {"其他", 1, {}}});
             return chart;
         }},
        {"a line chart's labels",
         {320, 200},
         1,
         [](const std::string& text) -> std::shared_ptr<View> {
             auto chart = std::make_shared<LineChartView>(Rect{0, 0, 320, 200});
             chart->setRange(0, 4);
             chart->setXLabels({text, "二月", "三月"});
             chart->setSeries({{text, {1, 3, 2}, Color::black(), true}});
             return chart;
         }},
        {"a map's callout",
         {320, 240},
         1,
         [](const std::string& text) -> std::shared_ptr<View> {
             auto map = std::make_shared<MapView>(Rect{0, 0, 320, 240});
             auto pin = std::make_shared<PointAnnotation>();
             pin->coordinate = map->region().center;
             pin->title = text;
             map->addAnnotation(pin);
             map->selectAnnotation(pin, false);
             return map;
         }},
    };
    auto words = [](size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "欧阳明月 Ouyang Mingyue ";
        return text;
    };
    const std::string hostile = words(size_t(1) << 20);
    // Still longer than any place shows: ten screens of a row hold about 300 lines of these words.
    const std::string shortText = words(40000);
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const Shown given = shownIn(place, hostile), cut = shownIn(place, shortText);
        EXPECT_LT(given.laid, place.texts * kMostLaidOutPerText + place.screens * kMostLaidOutPerScreen);
        EXPECT_EQ(differingPoints(place.size, *given.picture, *cut.picture), 0);
    }
}

// A long note as a student writes it, 2,000 ideographs over several screens: both note rows show
// it whole, as tall as all its lines, nothing of it cut.
TEST_F(HostileLinesTest, ALongNoteShowsWholeInItsRow)
{
    const std::string text = repeatedText("切线的斜率等于导数。", 200);
    const auto note = noteRow(text);
    const auto detail = detailRow(text, "李同学");
    struct Row {
        const char* what;
        const View& row;
        const Label& content;
    };
    for (const Row& row : {Row{"a lesson note row", *note, *note->content()},
                           Row{"a lesson detail's note row", *detail, *detail->content()}}) {
        SCOPED_TRACE(row.what);
        const double whole = TextMeasurer::textSize(text, row.content.font(), {row.content.width(), TextMeasurer::kNoLimit}).height;
        EXPECT_GT(whole, 2 * MainScreen::height());
        EXPECT_DOUBLE_EQ(row.content.height(), whole);
        EXPECT_LE(row.content.frame().maxY(), row.row.height());
        const TextMetrics& shown = row.content.textLayout().metrics();
        EXPECT_FALSE(shown.more);
        EXPECT_EQ(shown.keptBytes, text.size());
    }
}

// A screen titled with such a text, and another pushed over it: the bar's back button shows a
// screen's width of the title at most, measured no further.
TEST_F(HostileLinesTest, ABackButtonMeasuresTheTitleUpToWhatItShows)
{
    auto words = [](size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "高等数学 Advanced Mathematics ";
        return text;
    };
    auto bar = [&](const std::string& title, size_t& laid) {
        TextMeasurer::clearCaches();
        auto picture = std::make_unique<Snapshot>(Size{320, BoardStack::kBarHeight});
        laid = laidOutBy([&] {
            auto first = make<ViewController>();
            first->setTitle(title);
            auto stack = make<BoardStack>("root", first);
            window->setRootViewController(stack);
            stack->push(make<ViewController>(), false);
            window->layoutIfNeeded();
            drawViewTree(*stack->naviBar(), picture->painter());
            window->setRootViewController(nullptr);
        });
        return picture;
    };
    size_t laid = 0, laidShort = 0;
    const auto given = bar(words(size_t(1) << 20), laid);
    const auto cut = bar(words(4000), laidShort);
    EXPECT_LT(laid, kMostLaidOutPerText);
    EXPECT_EQ(differingPoints({320, BoardStack::kBarHeight}, *given, *cut), 0);
}

// A megabyte of words drawn straight into rectangles (a chart's label, a map's callout): each
// draw lays out what its rectangle shows, and looks as the same text does laid out whole (cut
// short with "…" after the kept lines, as the text cut just after them is).
TEST(HostileLinesDrawTest, ADrawnTextLaysOutWhatItsRectangleShows)
{
    struct Case {
        const char* what;
        Size size;
        int maxLines;
        TextAlignment alignment;
    };
    const Case cases[] = {
        {"a line and a half", {200, 30}, 0, TextAlignment::Left},
        {"three lines, centred", {200, 63}, 0, TextAlignment::Center},
        {"a part of a narrow line, right-aligned", {90, 8}, 0, TextAlignment::Right},
        {"two lines cut short", {200, 200}, 2, TextAlignment::Left},
        {"a line cut short, centred", {240, 40}, 1, TextAlignment::Center},
    };
    const Font font = Font::system(15);
    std::string hostile;
    while (hostile.size() < (size_t(1) << 20)) hostile += "欧阳明月 Ouyang Mingyue Mathematik ";
    // Wholly laid out below: all its lines fit a rectangle ten million points tall.
    const std::string whole = hostile.substr(0, 3000);
    auto drawn = [&](const Case& c, const std::string& text, double height, size_t& laid) {
        TextMeasurer::clearCaches();
        auto picture = std::make_unique<Snapshot>(c.size);
        laid = laidOutBy([&] {
            picture->painter().drawTruncatedText(text, font, Color::black(), {0, 0, c.size.width, height},
                                                 c.alignment, c.maxLines);
        });
        return picture;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t laid = 0, laidWhole = 0;
        const auto given = drawn(c, hostile, c.size.height, laid);
        EXPECT_LT(laid, kMostLaidOutPerText);
        if (c.maxLines == 0) {
            const auto expected = drawn(c, whole, 1e7, laidWhole);
            EXPECT_EQ(differingPoints(c.size, *given, *expected), 0);
            continue;
        }
        // The kept lines and a few characters after them: the last kept line still ends in "…".
        size_t cut = TextMeasurer::measure(hostile, font, {c.size.width, TextMeasurer::kNoLimit}, c.maxLines).keptBytes + 6;
        while ((static_cast<unsigned char>(hostile[cut]) & 0xC0) == 0x80) ++cut;
        const auto expected = drawn(c, hostile.substr(0, cut), c.size.height, laidWhole);
        EXPECT_EQ(differingPoints(c.size, *given, *expected), 0);
    }
}

}  // namespace hostile_lines
