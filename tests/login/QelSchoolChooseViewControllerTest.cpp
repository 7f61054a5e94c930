/*
 * Exercises the school chooser: a modal on its own named stack that lists schools in lettered
 * sections and has a search bar. The bar dims the list, shows a results list, and posts
 * QelSchoolDidChangeNotification with the picked entry. The fixture shows an opener board, records
 * every such notice in picks, and presents the chooser from that opener with entries built by
 * makeEntry. The tests check the keys makeEntry derives, the sections and their order, search
 * matching, what a pick carries from each list, the cover and bar states, escape handling, and how
 * the gap above the results and the closing keyboard are drawn.
 */
#include "support/ScreenHarness.h"

#include "platform/base/NoticeCenter.h"
#include "platform/render/RedrawPlanner.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardPanel.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "views/login/QelSchoolChooseViewController.h"
#include "views/login/QelSchoolSearchResultViewController.h"

#include <utility>

using namespace platform;

namespace {

struct School {
    const char* name;
    const char* id;
};

// Names with parentheses, a Latin start, a digit and an accent, in the platform's list order.
const std::vector<School> kSchools = {
    {"清华大学", "11"},     {"北京大学(本部)", "12"}, {"北京交通大学", "13"}, {"bj实验中学", "14"},
    {"3中", "15"},          {"北京大学", "16"},       {"École 学院", "17"},
};

class QelSchoolChooseViewControllerTest : public ScreenHarness {
protected:
    // The observer is added after the opener shows, so every notice during a test lands in picks.
    void SetUp() override
    {
        ScreenHarness::SetUp();
        opener_ = make<ScreenBoard>();
        showScreen(opener_);
        NoticeCenter::shared().addObserver(this, QelSchoolDidChangeNotification,
                                           [this](const Notice& notice) { picks.push_back(notice); });
    }

    void TearDown() override
    {
        // Removed before the harness tears down, so the lambda that holds this is not called after
        // the fixture is gone.
        NoticeCenter::shared().removeObserver(this);
        ScreenHarness::TearDown();
    }

    // Opens the chooser over the opener with the schools, as the verification screen does.
    QelSchoolChooseViewController& open(const std::vector<School>& schools = kSchools)
    {
        std::vector<ChineseString> entries;
        for (const School& school : schools) entries.push_back(QelSchoolChooseViewController::makeEntry(school.name, school.id));
        chooser_ = QelSchoolChooseViewController::present(*opener_, "选择学校", std::move(entries));
        // Waiting out the present animation and laying out leaves the chooser on screen with its
        // cells built before any lookup.
        advance(ViewController::kPresentDuration);
        Window::layoutAll();
        return *chooser_;
    }

    void search(const std::string& text) { type(*chooser_->searchBar()->searchField(), text); }
    // Null until a search has created the results screen; resultsShown handles that case.
    QelSchoolSearchResultViewController* results() const { return chooser_->searchResultIfMade(); }
    bool resultsShown() const { return results() && results()->view()->isShownOnScreen(); }

    std::vector<std::string> resultIds() const
    {
        std::vector<std::string> ids;
        for (const ChineseString& entry : results()->resultSchools()) ids.push_back(entry.idStr());
        return ids;
    }

    std::string resultsHeader() const { return results()->titleForHeader(*results()->tableView(), 0); }

    // Whether the opener is in front again, the chooser gone.
    bool chooserGone()
    {
        advance(ViewController::kPresentDuration);
        return visibleScreen() == opener_.get() && opener_->presentedViewController() == nullptr;
    }

    std::shared_ptr<ScreenBoard> opener_;
    std::shared_ptr<QelSchoolChooseViewController> chooser_;
    std::vector<Notice> picks;
};

TEST_F(QelSchoolChooseViewControllerTest, EntriesKeyEachUnitByItsFirstLetter)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Each Chinese character gives its uppercase initial; Latin letters, digits and parentheses
    // each give "#". For example, "北京大学(本部)" gives BJDX for the name, # for "(", BB for 本部 and #
    // for ")". An empty name gives an empty key.
    for (const Case& c : {Case{"北京大学", "BJDX"}, Case{"北京大学(本部)", "BJDX#BB#"}, Case{"bj实验中学", "##SYZX"},
                          Case{"3中", "#Z"}, Case{"", ""}}) {
        ChineseString entry = QelSchoolChooseViewController::makeEntry(c.name, "9");
        EXPECT_EQ(entry.pinYin(), c.key) << c.name;
        EXPECT_EQ(entry.hanzi(), c.name);
        EXPECT_EQ(entry.idStr(), "9");
    }
    // pinyinAllLetter holds the full lowercase spelling, not just the initials.
    EXPECT_EQ(QelSchoolChooseViewController::makeEntry("北京", "1").pinyinAllLetter(), "beijing");
}

TEST_F(QelSchoolChooseViewControllerTest, OpensModallyOnAStackOfItsOwnWithSectionsAndIndex)
{
    QelSchoolChooseViewController& chooser = open();
    ASSERT_EQ(visibleScreen(), &chooser);
    EXPECT_TRUE(chooser.isPresentedModally());
    EXPECT_EQ(topStack()->name(), QelSchoolChooseViewController::kStackName);
    EXPECT_EQ(topStack()->naviBar()->title(), "选择学校");
    EXPECT_EQ(chooser.schoolArray().size(), kSchools.size());

    TableView& table = *chooser.tableView();
    // Sections follow each name's first letter: the digit 3, B for both 北 and bj, Q, and É, which
    // sorts last.
    const std::vector<std::string> titles{"3", "B", "Q", "É"};
    EXPECT_EQ(chooser.sectionIndexTitles(table), titles);
    ASSERT_EQ(table.numberOfSections(), 4);
    std::vector<std::vector<std::string>> shown;
    for (int section = 0; section < table.numberOfSections(); ++section) {
        EXPECT_EQ(chooser.titleForHeader(table, section), titles[section]);
        shown.emplace_back();
        for (int row = 0; row < table.numberOfRows(section); ++row)
            shown.back().push_back(chooser.cellForRow(table, {section, row})->textLabel()->text());
    }
    // Rows show cleaned names, with the parentheses and the space dropped. Within B they come in
    // an order other than the input's.
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                         {"3中"}, {"北京大学", "北京大学本部", "北京交通大学", "bj实验中学"}, {"清华大学"}, {"École学院"}}));
    EXPECT_NE(viewWithText("北京交通大学"), nullptr);
    // Clear and touch-through until a search starts.
    EXPECT_EQ(chooser.coverBtn()->alpha(), 0);
    EXPECT_FALSE(resultsShown());
}

TEST_F(QelSchoolChooseViewControllerTest, TheSearchMatchesNamesAndInitialsIgnoringCaseAndAccents)
{
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    // Matches are case-insensitive and accent-insensitive, against the initials or the name. For
    // example, "bj" hits the initials BJ of 12, 13 and 16 and the name of 14, while "京大" finds the
    // two names that hold it. Results keep the input order.
    const std::vector<Case> cases = {
        {"bj", {"12", "13", "14", "16"}},   // initials of three, the name of one
        {"BJ", {"12", "13", "14", "16"}},
        {"jT", {"13"}},
        {"京大", {"12", "16"}},            // the second and third characters of a name
        {"(本部", {"12"}},                 // the name as the list gave it, not cleaned
        {"ecole", {"17"}},
        {"ÉCO", {"17"}},
        {"xyz", {}},
    };
    open();
    for (const Case& c : cases) {
        search(c.text);
        ASSERT_NE(results(), nullptr);
        EXPECT_TRUE(resultsShown()) << c.text;
        EXPECT_EQ(resultIds(), c.ids) << c.text;
        // The header counts the results, so an empty search shows 0.
        EXPECT_EQ(resultsHeader(), "共有" + std::to_string(c.ids.size()) + "个搜索结果") << c.text;
        // Cancel hides the results each time, and no search posts a pick.
        tap(*chooser_->searchBar()->cancelButton());
        EXPECT_FALSE(resultsShown()) << c.text;
    }
    EXPECT_TRUE(picks.empty());
}

TEST_F(QelSchoolChooseViewControllerTest, TheResultsHeaderShowsOnTheirList)
{
    open();
    search("bj");
    Window::layoutAll();
    std::vector<View*> headers = ViewQuery::allOfClass(*results()->view(), "TableHeaderTitle");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_NE(headers[0]->displayText().find("共有4个搜索结果"), std::string::npos) << headers[0]->displayText();
    // The results start 15 points below the search bar and reach the bottom.
    Rect bar = chooser_->searchBar()->screenFrame();
    Rect list = results()->view()->screenFrame();
    // The list starts 15 points below the search bar and reaches the window's bottom.
    EXPECT_EQ(list.y, bar.maxY() + 15);
    EXPECT_EQ(list.maxY(), window()->bounds().maxY());
}

// The results start 15 points below the bar; what shows in the gap is no part of the list
// beneath (a cut section header, its index): one colour, the dimmed chooser.
TEST_F(QelSchoolChooseViewControllerTest, TheResultsShowNoStripOfTheListBeneath)
{
    open();
    search("bj");
    ASSERT_TRUE(resultsShown());
    // The bar hidden for the search has gone.
    advance(1);
    Window::layoutAll();
    const Rect bar = chooser_->searchBar()->screenFrame();
    const Rect list = results()->view()->screenFrame();
    ASSERT_EQ(list.y, bar.maxY() + 15);
    const Snapshot picture = Snapshot::ofScreen();
    // The pixel just under the bar is the reference colour. Every half point of the gap is then
    // sampled, from a quarter-point offset, and any pixel unlike it is counted.
    const Color gap = picture.pixelAt({1, bar.maxY() + 1});
    int others = 0;
    for (double y = bar.maxY() + 0.25; y < list.y; y += 0.5)
        for (double x = 0.25; x < window()->bounds().width; x += 0.5)
            if (!(picture.pixelAt({x, y}) == gap)) ++others;
    EXPECT_EQ(others, 0) << "pixels of the gap unlike its first";
}

// The keyboard leaves with the chooser it types into: gone in the first frame of the chooser's
// slide, and that frame draws where it stood.
TEST_F(QelSchoolChooseViewControllerTest, TheKeyboardLeavesWithTheChooserInTheSameFrames)
{
    open();
    search("本部");
    ASSERT_NE(KeyboardPanel::shown(), nullptr);
    const Rect panel = KeyboardPanel::shown()->frame();
    RedrawPlanner planner;
    Window::layoutAll();
    // A first whole draw primes the planner, so later plans describe only what changed.
    planner.next(true);
    planner.drewWhole();
    Window::layoutAll();
    TableViewCell* row = results()->tableView()->cellForRow({0, 0});
    ASSERT_NE(row, nullptr);
    // Tapping the only result posts the pick and starts the chooser's dismissal.
    tap(*row);
    ASSERT_EQ(picks.size(), 1u);
    View* leaving = chooser_->navigationController()->view();
    const double step = 1.0 / 60;
    int frames = 0;
    // Steps in 1/60-second frames and stops one step before the dismissal ends, so the chooser's
    // stack view is still on a window in every frame checked.
    for (double t = step; t < ViewController::kPresentDuration - step; t += step) {
        advance(step);
        ASSERT_NE(leaving->window(), nullptr) << "still sliding at frame " << frames;
        const RedrawPlanner::Plan plan = planner.next(false);
        // A whole-screen plan is drawn by laying out and telling the planner, as a real frame
        // would do.
        if (plan.kind == RedrawPlanner::Kind::Whole) {
            Window::layoutAll();
            planner.drewWhole();
        }
        EXPECT_EQ(KeyboardPanel::shown(), nullptr) << "frame " << frames;
        // The first frame must redraw the whole screen or a part whose vertical span covers the
        // keyboard's old frame, so no image of the keyboard is left behind.
        if (frames++ == 0) {
            const bool drawsPanel =
                plan.kind == RedrawPlanner::Kind::Whole ||
                (plan.kind == RedrawPlanner::Kind::Part && plan.part.y <= panel.y && plan.part.maxY() >= panel.maxY());
            EXPECT_TRUE(drawsPanel) << "the first frame draws where the keyboard stood";
        }
    }
    // At least ten frames ran, so the keyboard stayed gone across the slide and not in one frame
    // only.
    EXPECT_GE(frames, 10);
    EXPECT_TRUE(chooserGone());
}

TEST_F(QelSchoolChooseViewControllerTest, APickFromTheResultsCarriesTheEntryAsTheListGaveIt)
{
    open();
    search("本部");
    ASSERT_EQ(resultIds(), std::vector<std::string>{"12"});
    Window::layoutAll();
    TableViewCell* row = results()->tableView()->cellForRow({0, 0});
    ASSERT_NE(row, nullptr);
    tap(*row);
    ASSERT_EQ(picks.size(), 1u);
    // A pick from the results keeps the raw name with its parentheses and the key built from it.
    // The notice's object is absent, so the entry is read only through pickOf.
    ChineseString pick = QelSchoolChooseViewController::pickOf(picks[0]);
    EXPECT_EQ(pick.hanzi(), "北京大学(本部)");
    EXPECT_EQ(pick.idStr(), "12");
    EXPECT_EQ(pick.pinYin(), "BJDX#BB#");
    EXPECT_TRUE(picks[0].object.isAbsent());
    EXPECT_TRUE(chooserGone());
}

TEST_F(QelSchoolChooseViewControllerTest, APickFromTheSectionsCarriesTheCleanedRecord)
{
    open();
    // The section row shows the cleaned name, and a pick from it carries that cleaned name with
    // the same id.
    tapText("北京大学本部");
    ASSERT_EQ(picks.size(), 1u);
    ChineseString pick = QelSchoolChooseViewController::pickOf(picks[0]);
    EXPECT_EQ(pick.hanzi(), "北京大学本部");
    EXPECT_EQ(pick.idStr(), "12");
    EXPECT_TRUE(chooserGone());
    // Still one notice after the dismissal, so closing posts no second pick.
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(QelSchoolChooseViewControllerTest, EditingDimsTheListAndEndingItRestoresIt)
{
    open();
    BoardStack* stack = topStack();
    tap(*chooser_->searchBar()->searchField());
    EXPECT_TRUE(stack->isNaviBarHidden());
    EXPECT_TRUE(chooser_->searchBar()->showsCancelButton());
    // Editing hides the navigation bar, shows cancel and dims the list with the cover at half
    // alpha.
    EXPECT_EQ(chooser_->coverBtn()->alpha(), 0.5);

    // Clearing the text hides the results; the cover still dims the sections.
    search("bj");
    EXPECT_TRUE(resultsShown());
    // The first delete leaves "b" and the results stay; the second empties the text and hides
    // them, while the cover keeps dimming the sections.
    ASSERT_TRUE(UserInput::deleteBackward());
    EXPECT_TRUE(resultsShown());
    ASSERT_TRUE(UserInput::deleteBackward());
    EXPECT_FALSE(resultsShown());
    EXPECT_EQ(chooser_->coverBtn()->alpha(), 0.5);
    EXPECT_TRUE(chooser_->coverBtn()->isShownOnScreen());

    search("qh");
    // Cancel ends editing, clears the text, brings back the bar and lifts the cover, without
    // posting and without closing.
    tap(*chooser_->searchBar()->cancelButton());
    EXPECT_FALSE(chooser_->searchBar()->searchField()->isFirstResponder());
    EXPECT_FALSE(stack->isNaviBarHidden());
    EXPECT_FALSE(chooser_->searchBar()->showsCancelButton());
    EXPECT_EQ(chooser_->coverBtn()->alpha(), 0);
    EXPECT_FALSE(resultsShown());
    EXPECT_EQ(chooser_->searchBar()->text(), "");
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(visibleScreen(), chooser_.get());
}

// Escape while searching is the search bar's "取消"; with no search under way it is the close
// button.
TEST_F(QelSchoolChooseViewControllerTest, EscapeCancelsTheSearchAndThenClosesTheChooser)
{
    open();
    BoardStack* stack = topStack();
    tap(*chooser_->searchBar()->searchField());
    search("qh");
    ASSERT_TRUE(resultsShown());
    // The first escape acts as cancel and leaves the chooser showing; the second closes it with no
    // pick.
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(chooser_->searchBar()->searchField()->isFirstResponder());
    EXPECT_FALSE(stack->isNaviBarHidden());
    EXPECT_FALSE(chooser_->searchBar()->showsCancelButton());
    EXPECT_FALSE(resultsShown());
    EXPECT_EQ(chooser_->searchBar()->text(), "");
    EXPECT_EQ(visibleScreen(), chooser_.get());

    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_TRUE(chooserGone());
    EXPECT_TRUE(picks.empty());
}

TEST_F(QelSchoolChooseViewControllerTest, ATouchOnTheCoverEndsEditing)
{
    open();
    tap(*chooser_->searchBar()->searchField());
    ASSERT_EQ(chooser_->coverBtn()->alpha(), 0.5);
    Rect list = chooser_->tableView()->screenFrame();
    // A tap in the middle of the list lands on the cover while editing, and that alone ends
    // editing.
    EXPECT_EQ(tap(Point{list.x + list.width / 2, list.y + list.height / 2}), chooser_->coverBtn());
    EXPECT_FALSE(chooser_->searchBar()->searchField()->isFirstResponder());
    EXPECT_FALSE(topStack()->isNaviBarHidden());
    EXPECT_EQ(chooser_->coverBtn()->alpha(), 0);
    EXPECT_TRUE(picks.empty());
}

TEST_F(QelSchoolChooseViewControllerTest, AnEmptyListOpensWithNothingAndFindsNothing)
{
    QelSchoolChooseViewController& chooser = open({});
    ASSERT_EQ(visibleScreen(), &chooser);
    // With no entries there are no sections or index titles, and a search still builds an empty
    // results list with a zero count.
    EXPECT_EQ(chooser.tableView()->numberOfSections(), 0);
    EXPECT_TRUE(chooser.sectionIndexTitles(*chooser.tableView()).empty());
    search("北");
    EXPECT_TRUE(resultIds().empty());
    EXPECT_EQ(resultsHeader(), "共有0个搜索结果");
}

TEST_F(QelSchoolChooseViewControllerTest, TheCloseButtonPostsNothing)
{
    open();
    ASSERT_NE(chooser_->closeButton(), nullptr);
    // Closing dismisses the chooser and posts no notice.
    tap(*chooser_->closeButton());
    EXPECT_TRUE(chooserGone());
    EXPECT_TRUE(picks.empty());
}

}  // namespace
