/*
 * Tests the three-level classroom chooser, a panel whose building, floor and classroom fields each
 * open a list box fed by one rooms endpoint. freshChooser builds a new panel at (30, 100, 260,
 * 320) in the window, with ChosenClassroom as the delegate that collects the ids the done button
 * hands over. openLevel taps a level's button and waits until the total request count reaches the
 * given number. pick then taps the row with a given text. boxesOpen counts the list tables that
 * sit in a container placed directly on the panel. Most tests use the rows the simulator serves
 * when no reply is scripted.
 */
#include "campus/CampusHarness.h"

#include "campus/ChooseClassroomBoard.h"
#include "campus/ChooseFloorBoard.h"
#include "campus/ChooseViewController.h"
#include "campus/chooseBtn.h"
#include "campus/chooseBuildingAndFloor.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Every level asks this path; "type" picks the level (1, 2, 3) and "dorm_id" carries the chosen
// parent's id.
constexpr const char* kRooms = "app/course/get_building_list.action";

// Takes the chosen classroom as the base screen would.
class ChosenClassroom : public chooseBuildingAndFloorDeledate {
public:
    // Ids are kept in order and cleared by freshChooser.
    void sureBtnClickWithClassroomId(const std::string& classroomId) override { ids.push_back(classroomId); }
    std::vector<std::string> ids;
};

// Reads "buldingId" from the disk when it hears of a building.
class BuildingReader : public ChooseViewControllerDeledate {
public:
    void didSelectRowWithDict(const DictBuilding& building) override
    {
        // A fresh UserDefaults at the standard path sees the building id only if the chooser has
        // already stored it there.
        UserDefaults onDisk(UserDefaults::standard().path());
        storedWhenHeard = onDisk.get("buldingId").toText();
        heard = building.name;
    }
    std::string storedWhenHeard, heard;
};

class ChooserTest : public CampusHarness {
protected:
    void SetUp() override
    {
        CampusHarness::SetUp();
        // Clears ids stored by an earlier test, so no choice starts preset.
        UserDefaults::standard().remove("buldingId");
        UserDefaults::standard().remove("floorId");
        showScreen(make<ScreenBoard>());
        freshChooser();
    }
    void freshChooser()
    {
        // The old panel is removed so that taps reach only the new one.
        if (chooser_) chooser_->view()->removeFromSuperview();
        chosen_.ids.clear();
        chooser_ = make<chooseBuildingAndFloor>();
        chooser_->setDeledate(&chosen_);
        View* panel = chooser_->view();
        panel->setFrame({30, 100, 260, 320});
        window()->addSubview(panel->sharedView());
        Window::layoutAll();
    }
    View& panel() const { return *chooser_->view(); }
    std::string fieldText(int i) const { return chooser_->field(i)->text(); }
    std::vector<std::string> fieldTexts() const { return {fieldText(0), fieldText(1), fieldText(2)}; }
    TableView* openList(int level) const
    {
        // Level 0 is the building list, 1 the floor list and 2 the classroom list; each may be
        // null until its box has been opened.
        BaseBoard* list = level == 0 ? static_cast<BaseBoard*>(chooser_->chooseController())
                          : level == 1 ? static_cast<BaseBoard*>(chooser_->chooseFloor())
                                       : static_cast<BaseBoard*>(chooser_->chooseClass());
        return list ? list->myTableView.get() : nullptr;
    }
    // Opens a level's box and waits for its rows.
    void openLevel(int level, size_t requestsAfter)
    {
        tap(*chooser_->fieldButton(level));
        ASSERT_TRUE(waitForRequestsTo(kRooms, requestsAfter));
        Window::layoutAll();
    }
    // Taps the row of that name in the open box of the level.
    void pick(int level, const std::string& name)
    {
        TableView* table = openList(level);
        ASSERT_NE(table, nullptr);
        Window::layoutAll();
        for (int r = 0; r < table->numberOfRows(0); ++r)
            if (TableViewCell* cell = table->cellForRow({0, r}); cell && cell->textLabel()->text() == name) {
                tap(*cell);
                return;
            }
        FAIL() << "no row " << name;
    }
    size_t boxesOpen() const
    {
        size_t boxes = 0;
        for (int level = 0; level < 3; ++level)
            if (TableView* t = openList(level); t && t->superview() && t->superview()->superview() == &panel()) ++boxes;
        return boxes;
    }
    void chooseAll()
    {
        // Each level adds one request, so the totals are 1, 2 and 3.
        openLevel(0, 1);
        pick(0, "第二教学楼");
        openLevel(1, 2);
        pick(1, "二层");
        openLevel(2, 3);
        pick(2, "B203");
    }

    ChosenClassroom chosen_;
    std::shared_ptr<chooseBuildingAndFloor> chooser_;
};

TEST_F(ChooserTest, AMissingLevelGivesItsTipAndOpensNothing)
{
    struct Case {
        int chosenLevels;
        bool nameless;
        std::string press;
        const char* tip;
    };
    // The last case picks a classroom row that has an id but no name; done still shows the tip,
    // although classroomId holds "777".
    const Case cases[] = {
        {0, false, "floor", "请先选择楼宇"},     {0, false, "classroom", "请先选择楼层"},
        {1, false, "classroom", "请先选择楼层"}, {0, false, "done", "请选择教室"},
        {3, true, "done", "请选择教室"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press + " after " + std::to_string(c.chosenLevels));
        freshChooser();
        if (c.chosenLevels >= 1) {
            openLevel(0, 1);
            pick(0, "第一教学楼");
        }
        if (c.nameless) {
            openLevel(1, 2);
            pick(1, "一层");
            reply(kRooms, envelope(0, Value::array({Value::dict({{"id", 777}})})));
            openLevel(2, 3);
            tap(*openList(2)->cellForRow({0, 0}));
            EXPECT_EQ(chooser_->classroomId(), "777");
        }
        advance(2);
        // Counted so the check below proves that the press sends nothing.
        size_t requests = requestsTo(kRooms).size();
        if (c.press == "done")
            tap(*chooser_->sureBtn());
        else
            tap(*chooser_->fieldButton(c.press == "floor" ? 1 : 2));
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(boxesOpen(), 0u);
        pumpFor();
        EXPECT_EQ(requestsTo(kRooms).size(), requests);
        EXPECT_TRUE(chosen_.ids.empty());
        sim().http().clearRequests();
    }
}

TEST_F(ChooserTest, AWholeChoiceAsksEachLevelOfTheOneAboveAndHandsOverTheClassroom)
{
    // Eight subviews; done at (200, 0, 40, 40) and the fields at y 90, 180 and 270.
    EXPECT_EQ(panel().subviews().size(), 8u);
    EXPECT_EQ(chooser_->sureBtn()->frame(), (Rect{200, 0, 40, 40}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(chooser_->field(i)->frame(), (Rect{10, 90.0 + 90 * i, 240, 40}));
    chooseAll();
    auto requests = requestsTo(kRooms);
    ASSERT_EQ(requests.size(), 3u);
    // The building request has no dorm_id; the floor request sends building id "2" and the
    // classroom request sends floor id "22".
    EXPECT_EQ(names(requests[0]), (std::vector<std::string>{"id", "type"}));
    EXPECT_EQ(names(requests[1]), (std::vector<std::string>{"id", "type", "dorm_id"}));
    EXPECT_EQ(requests[0].field("type"), "1");
    EXPECT_EQ(requests[1].field("type"), "2");
    EXPECT_EQ(requests[1].field("dorm_id"), "2");
    EXPECT_EQ(requests[2].field("type"), "3");
    EXPECT_EQ(requests[2].field("dorm_id"), "22");
    EXPECT_EQ(requests[2].header("sessionId"), kSessionId);
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"第二教学楼", "二层", "B203"}));
    EXPECT_EQ(boxesOpen(), 0u);
    EXPECT_EQ(tipText(), "");

    tap(*chooser_->sureBtn());
    // Done hands over "221" and then empties all three fields.
    EXPECT_EQ(chosen_.ids, (std::vector<std::string>{"221"}));
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(ChooserTest, ATappedBuildingIsOnTheDiskBeforeTheDelegateHears)
{
    auto list = make<ChooseViewController>();
    BuildingReader reader;
    list->setDeledate(&reader);
    list->view()->setFrame({30, 30, 200, 200});
    // Putting the list on screen is enough to send its request.
    panel().addSubview(list->view()->sharedView());
    ASSERT_TRUE(waitForRequestsTo(kRooms, 1));
    Window::layoutAll();
    // Row 2 is the third building.
    tap(*list->myTableView->cellForRow({0, 2}));
    EXPECT_EQ(reader.heard, "实验楼");
    EXPECT_EQ(reader.storedWhenHeard, "3");
}

TEST_F(ChooserTest, ReopeningALevelEmptiesItAndTheLevelsBelowAndOneBoxShowsAtATime)
{
    chooseAll();
    // Reopening the floor level is the fourth request and empties the floor and classroom fields.
    openLevel(1, 4);
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"第二教学楼", "", ""}));
    // The building button's right end lies beside the box.
    tap(Point{30 + 245, 100 + 110});
    // Reopening the building level empties every field and closes the floor box.
    ASSERT_TRUE(waitForRequestsTo(kRooms, 5));
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(boxesOpen(), 1u);
    EXPECT_EQ(chooser_->chooseFloor()->view()->superview(), nullptr);
    EXPECT_EQ(chooser_->chooseController()->view()->superview(), &panel());
}

TEST_F(ChooserTest, AListKeepsWhatTheServerGaveOrAsksAgainOnReloadAfterAFailure)
{
    // Empty is a successful reply with no rows; Dropped and NotJson are failures.
    enum class Answer { Empty, Dropped, NotJson };
    for (Answer answer : {Answer::Empty, Answer::Dropped, Answer::NotJson}) {
        SCOPED_TRACE(static_cast<int>(answer));
        freshChooser();
        sim().http().clearRequests();
        if (answer == Answer::Empty)
            reply(kRooms, envelope(0, Value::array()));
        else if (answer == Answer::Dropped)
            dropConnection(kRooms);
        else
            replyText(kRooms, "<html>502</html>");
        openLevel(0, 1);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        TableView* table = openList(0);
        EXPECT_EQ(table->numberOfRows(0), 0);
        // rows() holds a value only after a successful reply, even an empty one.
        EXPECT_EQ(chooser_->chooseController()->rows().has_value(), answer == Answer::Empty);
        EXPECT_EQ(shownAlert() != nullptr, answer != Answer::Empty);
        if (shownAlert()) {
            EXPECT_EQ(alertTitle() + alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        EXPECT_EQ(tipText(), "");
        // Scripts are cleared so the reload below gets the default reply.
        sim().http().clearScripts();
        // The HTTP layer may have retried a dropped request: count from here.
        size_t before = requestsTo(kRooms).size();
        table->reloadData();
        Window::layoutAll();
        pumpFor();
        // A reload asks again only when no successful reply has been kept.
        EXPECT_EQ(requestsTo(kRooms).size(), before + (answer == Answer::Empty ? 0u : 1u));
    }
}

TEST_F(ChooserTest, ATapOnAFieldOpensNoKeyboard)
{
    for (int i = 0; i < 3; ++i) {
        // Taps the middle of each field: panel x 30 plus 60, and field y plus half its height of
        // 40.
        tap(Point{30 + 60, 100 + chooser_->field(i)->frame().y + 20});
        EXPECT_FALSE(chooser_->field(i)->isFirstResponder()) << i;
    }
    EXPECT_EQ(Responder::firstResponder(), nullptr);
}

}  // namespace
