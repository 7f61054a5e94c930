// Texts from other users whose clusters are long (a letter with hundreds of thousands of marks on
// it, an emoji sequence of thousands joined): every place that shows one lays out about what it
// shows, counted in characters handed to the font engine, not timed. Without a bound on a
// cluster a one-line label of such a text takes the font engine minutes.
#include "core/EmojiTable.h"
#include "messaging/ChatCell.h"
#include "messaging/ChatRowHeights.h"
#include "messaging/MessageCell.h"
#include "messaging/MojiView.h"
#include "platform/gfx/ShownText.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToastCenter.h"
#include "support/RepeatedText.h"
#include "platform/ui/UiTestSupport.h"

#include <functional>
#include <string>

using namespace platform;
using platform::fontengine::ShownText;

namespace {

constexpr const char* kAcute = "\u0301";
constexpr const char* kDiaeresis = "\u0308";
constexpr const char* kJoiner = "\u200D";
constexpr const char* kFace = "\U0001F600";

struct HostileText {
    const char* what;
    std::string text;
};

std::vector<HostileText> hostileTexts()
{
    std::string marked;
    marked.reserve(300000);
    for (int i = 0; i < 100000; ++i) (marked += static_cast<char>('a' + i % 26)) += kAcute;
    return {
        {"20,000 marks on one letter", "E" + repeatedText(kAcute, 20000)},
        {"10,000 emoji joined", kFace + repeatedText(std::string(kJoiner) + kFace, 9999)},
        {"a mark on every letter of 100,000", marked},
        {"two letters under 300,000 marks",
         "H0STILE" + repeatedText(kAcute, 200000) + "a" + repeatedText(kDiaeresis, 100000)},
    };
}

// What showing one such text in one place may hand to the font engine: a few passes over what
// a screen can show of it, and the few dozen marks each of its clusters keeps.
constexpr size_t kMostLaidOut = 20000;

template <class Call>
size_t laidOutBy(Call&& call)
{
    const size_t before = TextMeasurer::charactersLaidOut();
    call();
    return TextMeasurer::charactersLaidOut() - before;
}

class HostileClustersTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    void TearDown() override
    {
        ToastCenter::shared().dismiss();
        EmojiTable::shared() = EmojiTable();
        UiTest::TearDown();
    }

    // Shows the view (none: the place put its own on the screen) and takes a picture of the
    // screen.
    void showAndDraw(const std::shared_ptr<View>& view)
    {
        window->removeAllSubviews();
        if (view) window->addSubview(view);
        Window::layoutAll();
        Snapshot::ofWindow(*window);
        ToastCenter::shared().dismiss();
    }
};

// A place that shows a text: the view that shows it, filled.
struct Place {
    const char* what;
    std::function<std::shared_ptr<View>(const std::string&)> show;
};

TEST_F(HostileClustersTest, EveryPlaceLaysOutAboutWhatItShows)
{
    const Place places[] = {
        {"a one-line label",
         [](const std::string& text) -> std::shared_ptr<View> {
             auto label = std::make_shared<Label>(Rect{10, 10, 200, 20});
             label->setText(text);
             return label;
         }},
        {"a label of three lines",
         [](const std::string& text) -> std::shared_ptr<View> {
             auto label = std::make_shared<Label>(Rect{0, 0, 320, 80});
             label->setNumberOfLines(3);
             label->setText(text);
             return label;
         }},
        {"a chat row, its bubble and its sender's name",
         [](const std::string& text) -> std::shared_ptr<View> {
             Value row = Value::dict({{"contentType", 1}, {"content", text}, {"sendUserName", text},
                                      {"sendUserId", "99"}, {"sendDate", "20160301 10:00:00"}});
             ChatRowHeights::mark(row, nullptr);
             auto cell = make<ChatCell>(CellStyle::Default, "cell");
             cell->setDictMessage(row);
             cell->load();
             cell->setFrame({0, 0, 320, std::min(row["height"].toDouble(), 568.0)});
             return cell;
         }},
        {"a chat note",
         [](const std::string& text) -> std::shared_ptr<View> {
             Value row = Value::dict({{"contentType", 3}, {"content", text}, {"sendDate", "20160301 10:00:00"}});
             ChatRowHeights::mark(row, nullptr);
             auto cell = make<ChatCell>(CellStyle::Default, "cell");
             cell->setDictMessage(row);
             cell->load();
             cell->setFrame({0, 0, 320, row["height"].toDouble()});
             return cell;
         }},
        {"a tip",
         [](const std::string& text) -> std::shared_ptr<View> {
             ToastCenter::shared().showMessage(text);
             return nullptr;
         }},
        {"a conversation in the list",
         [](const std::string& text) -> std::shared_ptr<View> {
             auto cell = make<MessageCell>(CellStyle::Default, "cell");
             cell->setDictMessage(Value::dict({{"friendName", text}, {"newMessage", text}, {"unReadCount", "1"},
                                               {"sendDate", "20160301 10:00"}, {"msgContentType", 1}}));
             cell->load();
             cell->setFrame({0, 0, 320, 60});
             return cell;
         }},
    };
    for (const HostileText& hostile : hostileTexts()) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.what) + ", " + hostile.what);
            TextMeasurer::clearCaches();
            EXPECT_LT(laidOutBy([&] { showAndDraw(place.show(hostile.text)); }), kMostLaidOut);
        }
    }
}

// A cluster keeps its letter and its first marks, and a text of short clusters is laid out as
// it is; offsets map between the text given and the one laid out.
TEST(ShownTextTest, ClustersKeepTheirFirstMarksAndOffsetsMapBothWays)
{
    const std::string thirty = repeatedText(kAcute, ShownText::kMostJoined);
    struct Case {
        const char* what;
        std::string given;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "今天 hello", "今天 hello"},
        {"a few marks on each letter", "a\u0301\u0308b\u0301", "a\u0301\u0308b\u0301"},
        {"thirty marks", "E" + thirty + "x", "E" + thirty + "x"},
        {"forty marks", "E" + thirty + repeatedText(kDiaeresis, 10) + "x", "E" + thirty + "x"},
        {"forty marks at the end", "E" + thirty + repeatedText(kDiaeresis, 10), "E" + thirty},
        {"two long clusters", "E" + thirty + thirty + "a" + thirty + thirty + "!", "E" + thirty + "a" + thirty + "!"},
        // An emoji sequence past the bound: the joiner that would join what follows goes too.
        {"emoji joined",
         kFace + repeatedText(std::string(kJoiner) + kFace, 20) + " ok",
         kFace + repeatedText(std::string(kJoiner) + kFace, 15) + " ok"},
        {"emoji joined, the bound on a joiner",
         "a" + repeatedText(kAcute, 29) + kJoiner + kFace + kJoiner + kFace + "!",
         "a" + repeatedText(kAcute, 29) + "!"},
        {"emoji joined, the bound on an emoji",
         "a" + repeatedText(kAcute, 28) + kJoiner + kFace + kJoiner + kFace + "!",
         "a" + repeatedText(kAcute, 28) + kJoiner + kFace + "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownText shown(c.given);
        EXPECT_EQ(shown.text(), c.shown);
        EXPECT_EQ(shown.dropsAny(), c.given != c.shown);
        // Every offset of the shown text maps into the given one and back; the ends map to the ends.
        for (size_t at = 0; at <= c.shown.size(); ++at) {
            const size_t given = shown.givenOffset(at);
            ASSERT_LE(given, c.given.size());
            EXPECT_EQ(shown.shownOffset(given), at) << at;
            if (at < c.shown.size()) {
                EXPECT_EQ(c.given[given], c.shown[at]) << at;
            }
        }
        EXPECT_EQ(shown.givenOffset(c.shown.size()), c.given.size());
        EXPECT_EQ(shown.shownOffset(c.given.size()), c.shown.size());
    }
}

// A label shows a long cluster as its kept part looks, and its metrics say how much of the
// text the lines hold (all of it when what is dropped lies within them).
TEST_F(HostileClustersTest, ALabelDrawsTheKeptPartOfALongCluster)
{
    const std::string kept = "H0STILE" + repeatedText(kAcute, ShownText::kMostJoined) + "a";
    const std::string given = "H0STILE" + repeatedText(kAcute, 5000) + "a";
    auto drawn = [&](const std::string& text, Snapshot& picture) {
        auto label = std::make_shared<Label>(Rect{0, 0, 200, 20});
        label->setText(text);
        drawViewTree(*label, picture.painter());
        return label;
    };
    Snapshot givenPicture({200, 20}), keptPicture({200, 20});
    auto givenLabel = drawn(given, givenPicture);
    auto keptLabel = drawn(kept, keptPicture);
    EXPECT_EQ(givenLabel->textLayout().metrics().size, keptLabel->textLayout().metrics().size);
    EXPECT_EQ(givenLabel->textLayout().metrics().keptBytes, given.size());
    EXPECT_FALSE(givenLabel->textLayout().metrics().more);
    for (double y = 0.5; y < 20; y += 1)
        for (double x = 0.5; x < 200; x += 1)
            ASSERT_EQ(givenPicture.pixelAt({x, y}), keptPicture.pixelAt({x, y})) << x << ", " << y;
}

}  // namespace
