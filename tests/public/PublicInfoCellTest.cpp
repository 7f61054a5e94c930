/*
 * Checks how public-account message records are prepared into rows with derived heights, and how a
 * reused PublicInfoCell lays those rows out and shows them. Each test builds a record with
 * cellMessage and passes it through PublicMsgRows::prepare at the info view's content width and
 * base height. The result goes to a single cell that the fixture creates once and reloads for
 * every row. The shown helper counts visible pictures, comment lines and the all-comments link,
 * and tracks the lowest visible bottom, so a test can compare what the cell draws with the height
 * the row claims. The emoji table is loaded from the bundle before each test and emptied
 * afterwards, because measured heights depend on it.
 */
#include "public/PublicAccountsHarness.h"

#include "core/DataUtils.h"
#include "core/EmojiTable.h"
#include "core/MojiFaceView.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "support/RepeatedText.h"
#include "public/PublicInfoCell.h"
#include "public/PublicInfoView.h"
#include "public/PublicMsgRows.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace platform;
using public_test::emojiTokens;

namespace {

// Builds a raw record from a picture count, a comment count claimed by commentNum and a number of
// comments actually carried. commentNum and carried may disagree, which is how the cases reach the
// all-comments link. serverOnly and each comment's extra are there to show that preparation drops
// keys it does not name.
Value cellMessage(int pictures, long long commentNum, int carried, int contentTokens = 13)
{
    Value pics = Value::array();
    for (int i = 0; i < pictures; ++i) pics.append(Value::dict({{"url", "http://127.0.0.1:9/p" + std::to_string(i) + ".png"}}));
    Value comments = Value::array();
    for (int i = 0; i < carried; ++i)
        comments.append(Value::dict({{"id", 900 + i}, {"userNickName", "甲"}, {"content", "[微笑]"}, {"userId", 30},
                                     {"publicOrgMsgId", 5}, {"extra", "dropped"}}));
    // An empty createDate is passed through here; only the time test sets a real one.
    return Value::dict({{"id", 5}, {"publicOrgId", 2}, {"publicOrgName", "摄影社"}, {"content", emojiTokens(contentTokens)},
                        {"createDate", ""}, {"pics", pics}, {"commentNum", commentNum}, {"comments", comments},
                        {"serverOnly", 1}});
}

class PublicInfoCellTest : public ::testing::Test {
protected:
    // Heights are measured with emoji faces, so the shared table must hold the bundled faces
    // during the test; TearDown puts back an empty table so later tests do not inherit it.
    void SetUp() override { EmojiTable::shared() = EmojiTable::fromBundle(); }
    void TearDown() override { EmojiTable::shared() = EmojiTable(); }

    static Value prepare(const Value& record)
    {
        return PublicMsgRows::prepare(record, PublicInfoView::kContentWidth, PublicInfoView::kBaseHeight);
    }
    // Creates and initialises the 320-point-wide cell only on first use, then reloads it with each
    // prepared row; reusing one cell is what lets RowsShowWhatTheirHeightCounts check that a load
    // clears whatever the row before it showed.
    std::shared_ptr<PublicInfoCell> cellFor(const Value& prepared)
    {
        if (!cell_) {
            cell_ = make<PublicInfoCell>(CellStyle::Default, "cell");
            cell_->setFrame({0, 0, 320, 44});
            cell_->initSelf();
        }
        cell_->setDictInfo(prepared);
        cell_->load();
        return cell_;
    }
    std::shared_ptr<PublicInfoCell> cell_;
};

struct Shown {
    int pictures = 0, lines = 0;
    bool link = false;
    double lowest = 0;   // the bottom of the lowest view shown
};

// Only views that are not hidden are collected, but the content label is always noted, so lowest
// is at least the body's bottom even for a row with nothing else.
Shown shown(const PublicInfoCell& cell)
{
    Shown s;
    auto note = [&s](const View& v) { s.lowest = std::max(s.lowest, v.frame().maxY()); };
    note(*cell.content());
    for (int i = 0; i < PublicInfoCell::kPhotos; ++i)
        if (!cell.photo(i)->isHidden()) ++s.pictures, note(*cell.photo(i));
    for (int i = 0; i < PublicInfoCell::kCommentLines; ++i)
        if (!cell.commentContent(i)->isHidden()) ++s.lines, note(*cell.commentContent(i));
    if (!cell.allComment()->isHidden()) s.link = true, note(*cell.allComment());
    return s;
}

TEST_F(PublicInfoCellTest, TheTextHeightFollowsTheTokensThatFitALine)
{
    // At the content width thirteen emoji tokens fill one 24-point line and a fourteenth wraps to
    // a second, so the height doubles; heights are compared as six-decimal text, the form prepare
    // stores.
    EXPECT_EQ(prepare(cellMessage(0, 0, 0, 13))["contentHeight"].toText(), "24.000000");
    EXPECT_EQ(prepare(cellMessage(0, 0, 0, 14))["contentHeight"].toText(), "48.000000");
}

TEST_F(PublicInfoCellTest, RowsShowWhatTheirHeightCounts)
{
    // Row height is 50 plus the content height, plus 55 per row of pictures (three to a row), plus
    // 24 per comment line, plus 40 when the link shows. For example, twelve pictures with eight
    // comments give 50 + 24 + 3*55 + 5*24 + 40 = 399, with nine pictures and five lines shown.
    const double ch = 24, line = 24;
    struct Case {
        const char* name;
        Value record;
        double height;
        int pictures, lines;
        bool link;
        double firstLineTop;   // 0: no line
        double linkTop;        // 0: no link
    } cases[] = {
        {"nothing", cellMessage(0, 0, 0), 50 + ch, 0, 0, false, 0, 0},
        {"four pictures, three comments", cellMessage(4, 3, 3), 50 + ch + 110 + 3 * line, 4, 3, false, 50 + ch + 110, 0},
        {"seven comments, five carried", cellMessage(0, 7, 5), 50 + ch + 5 * line + 40, 0, 5, true, 49 + ch,
         49 + ch + 5 * line + 5},
        {"count 0 with comments carried", cellMessage(0, 0, 4), 50 + ch, 0, 0, false, 0, 0},
        {"twelve pictures, eight comments", cellMessage(12, 8, 8), 50 + ch + 3 * 55 + 5 * line + 40, 9, 5, true,
         50 + ch + 165, 50 + ch + 165 + 5 * line + 5},
        {"more comments than carried, none carried", cellMessage(0, 9, 0), 50 + ch + 40, 0, 0, true, 0, 49 + ch},
    };
    // One cell for every case: each load shows nothing of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value row = prepare(c.record);
        EXPECT_DOUBLE_EQ(row["height"].toDouble(), c.height);
        auto cell = cellFor(row);
        Shown s = shown(*cell);
        EXPECT_EQ(s.pictures, c.pictures);
        EXPECT_EQ(s.lines, c.lines);
        EXPECT_EQ(s.link, c.link);
        if (c.firstLineTop > 0) {
            // With no pictures the first comment line sits at 49 + ch; pictures move it to 50 + ch
            // plus the picture rows, and the link sits 5 below the last line.
            EXPECT_DOUBLE_EQ(cell->commentContent(0)->frame().y, c.firstLineTop);
        }
        if (c.linkTop > 0) {
            EXPECT_DOUBLE_EQ(cell->allComment()->frame().y, c.linkTop);
        }
        if (c.pictures > 0) {
            // The first picture sits 60 in and 6 below the 43 + ch line, so at 73 for a one-line
            // body.
            EXPECT_EQ(cell->photo(0)->frame(), (Rect{60, 43 + ch + 6, 50, 50}));
        }
        // Every visible view must end within the height the prepared row reported, or the cell
        // would draw past its own row.
        EXPECT_LE(s.lowest, c.height);
    }
}

TEST_F(PublicInfoCellTest, PreparedRecordsKeepTheNamedFieldsAndEveryDeliveredComment)
{
    Value row = prepare(cellMessage(2, 8, 8));
    // Preparation keeps only named fields: serverOnly and a comment's extra disappear, and a key
    // absent from the record is not added.
    EXPECT_FALSE(row.has("serverOnly"));
    EXPECT_FALSE(row.has("publicOrgPic"));   // absent stays absent
    EXPECT_EQ(row["publicOrgName"].toText(), "摄影社");
    ASSERT_EQ(row["comments"].count(), 8u);
    const Value& first = row["comments"].at(0);
    EXPECT_FALSE(first.has("extra"));
    // Each prepared comment gains a measured commentHeight; a short nickname and one face fit a
    // single 24-point line.
    EXPECT_EQ(first["commentHeight"].toText(), "24.000000");
    EXPECT_EQ(first["userNickName"].toText(), "甲");
    // No comment prepared: the delivered ones stay as they came.
    Value untouched = cellMessage(0, 0, 2);
    // With commentNum 0 the comments are not prepared, and the prepared row holds the very array
    // that was delivered.
    EXPECT_TRUE(prepare(untouched)["comments"].sameObject(untouched["comments"]));
}

TEST_F(PublicInfoCellTest, ALongNameWrapsWithItsCommentAndTheLineDrawsTheNameRun)
{
    // The name is plain text (its tokens are not faces), measured as one run before the
    // comment's: long enough that name and comment take more than one line.
    const std::string name = emojiTokens(13);
    Value record = cellMessage(0, 1, 1);
    // Thirteen tokens make the name alone fill a line, so the name, its colon and the comment's
    // face together must wrap.
    record["comments"].at(0).set("userNickName", name);
    Value row = prepare(record);
    Value runs = Value::array({name + ":"});
    // The expected height is measured as prepare measures it: the name and colon as one plain run,
    // followed by the comment's parsed runs, at the content width.
    DataUtils::sharedInstance()->getMessageRange("[微笑]", runs);
    const double expected = DataUtils::sharedInstance()->getContentSize(runs, PublicInfoView::kContentWidth);
    EXPECT_GT(expected, 24);
    EXPECT_EQ(row["comments"].at(0)["commentHeight"].toText(), PublicMsgRows::heightText(expected));
    auto cell = cellFor(row);
    EXPECT_EQ(cell->commentContent(0)->commentName(), name + ":");
    EXPECT_EQ(cell->commentContent(0)->frame().height, expected);
}

TEST_F(PublicInfoCellTest, ThreeHoursBeforeTheClockShowsHoursAgo)
{
    RunLoop::main().setWallTime(1456819500);   // 2016-03-01 08:05 UTC
    Value record = cellMessage(0, 0, 0);
    // The create date is written in local time, three hours before the run loop's wall clock, at
    // minute precision.
    std::time_t then = static_cast<std::time_t>(RunLoop::main().wallNow()) - 3 * 3600;
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d %H:%M", std::localtime(&then));
    record.set("createDate", std::string(text));
    EXPECT_EQ(cellFor(prepare(record))->labelTime()->text(), "3小时前");
}

// A megabyte account name: the head measures what its label shows of it, counted in characters
// handed to the font engine, and the row looks as it does with a short name cut at the same place.
TEST_F(PublicInfoCellTest, AMegabyteNameIsMeasuredAsItsLabelShowsIt)
{
    const std::string piece = "摄影社 photo club ";
    // Prepares a record under the given account name and clears the measurer's caches, so earlier
    // layout cannot hide work. It then renders the cell into a 320 by 60 snapshot and reports how
    // many characters the font engine laid out during load and draw.
    auto picture = [&](const std::string& name, size_t& laid) {
        Value record = cellMessage(0, 0, 0, 3);
        record.set("publicOrgName", name);
        const Value prepared = prepare(record);
        platform::TextMeasurer::clearCaches();
        auto snapshot = std::make_unique<Snapshot>(Size{320, 60});
        const size_t before = platform::TextMeasurer::charactersLaidOut();
        auto cell = cellFor(prepared);
        drawViewTree(*cell, snapshot->painter());
        laid = platform::TextMeasurer::charactersLaidOut() - before;
        return snapshot;
    };
    size_t laid = 0, laidShort = 0;
    // About a megabyte of repeated text is set against a hundred repeats. Both must lay out fewer
    // than 3000 characters, and because the label shows only two lines the two snapshots must
    // match.
    auto given = picture(repeatedText(piece, (size_t(1) << 20) / piece.size()), laid);
    auto cut = picture(repeatedText(piece, 100), laidShort);
    // Two lines of a 160-point label, the time and a short body.
    EXPECT_LT(laid, 3000u);
    EXPECT_LT(laidShort, 3000u);
    int differing = 0;
    // Sampling at half-point steps, offset by a quarter point, compares the two renderings over
    // the whole snapshot.
    for (double y = 0.25; y < 60; y += 0.5)
        for (double x = 0.25; x < 320; x += 0.5) differing += given->pixelAt({x, y}) != cut->pixelAt({x, y});
    EXPECT_EQ(differing, 0);
}

}  // namespace
