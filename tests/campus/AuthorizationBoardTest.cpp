/*
 * Tests AuthorizationBoard, the list of students in which one student can hold a signing right.
 * open hands the board a student array and the current holder's stuId. After layout, cells, cellOf
 * and selected read the visible cells. Grant replies are scripted with reply before a tap, and
 * tapStudent waits until the grant path has seen the given total of requests. The cases cover
 * sectioning by first letter, granting and withdrawing, telling equal names apart, restoring the
 * list after a failed grant, and keeping the choice when rows are made anew by scrolling.
 */
#include "campus/CampusHarness.h"

#include "campus/AuthorizationBoard.h"
#include "campus/AuthorizationCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The grant path each tap sends; the tests count requests to it.
constexpr const char* kGrant = "app/course/grant_sign.action";

Value row(const std::string& stuId, const std::string& name)
{
    // Every row shares courseSchedId 88, which the grant test expects back in the request; id and
    // picture URL are made from the stuId.
    return Value::dict({{"id", "sign-" + stuId},
                        {"stuId", stuId},
                        {"stuName", name},
                        {"stuPicUrl", "http://127.0.0.1:1/" + stuId + ".png"},
                        {"signStatus", "1"},
                        {"courseSchedId", "88"}});
}

class AuthorizationBoardTest : public CampusHarness {
protected:
    // The power is the holder's stuId; an empty string opens with nobody holding the right.
    void open(Value rows, const std::string& power)
    {
        board_ = make<AuthorizationBoard>();
        board_->setStudentArray(std::move(rows));
        board_->setStudentPower(power);
        showScreen(board_);
        // Layout runs before any cell is read, so the visible cells exist.
        Window::layoutAll();
    }
    TableView& table() const { return *board_->myTableView; }

    std::vector<AuthorizationCell*> cells() const
    {
        // Layout again so cells made since the last check are counted.
        Window::layoutAll();
        std::vector<AuthorizationCell*> out;
        for (auto* cell : table().visibleCells()) out.push_back(dynamic_cast<AuthorizationCell*>(cell));
        return out;
    }
    // The row of that student (so two equal names stay apart).
    AuthorizationCell* cellOf(const std::string& stuId) const
    {
        for (auto* cell : cells()) {
            auto path = table().indexPathForCell(cell);
            // The cell's index path leads back to its student, so a stuId finds the cell even when
            // names repeat.
            const StudentModel* student = path ? board_->studentAt(*path) : nullptr;
            if (student && student->stuId == stuId) return cell;
        }
        return nullptr;
    }
    // The students whose buttons show them holding the right.
    std::vector<std::string> selected() const
    {
        std::vector<std::string> out;
        for (auto* cell : cells())
            if (cell->selectBtn()->isSelected()) out.push_back(cell->name()->text());
        return out;
    }
    // Taps the student's button and waits until the reply was handled.
    void tapStudent(const std::string& stuId, size_t requestsAfter)
    {
        AuthorizationCell* cell = cellOf(stuId);
        ASSERT_NE(cell, nullptr) << stuId;
        tap(*cell->selectBtn());
        // requestsAfter is the total for the grant path, not the increase; a second tap in a test
        // passes 2.
        ASSERT_TRUE(waitForRequestsTo(kGrant, requestsAfter));
    }

    std::shared_ptr<AuthorizationBoard> board_;
};

TEST_F(AuthorizationBoardTest, StudentsStandInSectionsByTheFirstLetterOfTheirNames)
{
    // 李四 goes under L, Tom under T, and 张三 and 张伟 both under Z, so there are three sections and
    // section 2 holds two rows.
    open(Value::array({row("1", "张三"), row("2", "Tom"), row("3", "张伟"), row("4", "李四")}), "");
    EXPECT_EQ(board_->indexArray(), (std::vector<std::string>{"L", "T", "Z"}));
    EXPECT_EQ(table().numberOfSections(), 3);
    EXPECT_EQ(table().numberOfRows(2), 2);
    EXPECT_EQ(board_->titleForHeader(table(), 2), "Z");
    EXPECT_EQ(board_->sectionIndexTitles(table()), board_->indexArray());
    // Rows are 50 high and section headers 20.
    EXPECT_EQ(table().rectForRow({2, 0}).height, 50);
    EXPECT_EQ(table().rectForHeader(0).height, 20);
    std::vector<std::string> shown;
    for (auto* cell : cells()) shown.push_back(cell->name()->text());
    // Sections run L, T, Z, so 李四 shows first and the two Z names last.
    EXPECT_EQ(shown, (std::vector<std::string>{"李四", "Tom", "张三", "张伟"}));
    EXPECT_TRUE(selected().empty());
    // Opening alone sends no request.
    EXPECT_TRUE(requestPaths().empty());
}

TEST_F(AuthorizationBoardTest, ATapGrantsOrWithdrawsForTheTappedStudentOnly)
{
    struct Case {
        const char* holder;
        const char* tapped;
        const char* signAssistantId;
        const char* tip;
        std::vector<std::string> selectedAfter;
    };
    // With no holder, tapping 1 grants to 1. With 1 holding, tapping 3 moves the right to 3. With
    // 1 holding, tapping 1 withdraws it and sends "0".
    const Case cases[] = {
        {"", "1", "1", "授权成功", {"张三"}},
        {"1", "3", "3", "授权成功", {"张伟"}},
        {"1", "1", "0", "取消授权成功", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + " holds, tap " + c.tapped);
        open(Value::array({row("1", "张三"), row("2", "Tom"), row("3", "张伟")}), c.holder);
        // The reply is scripted before the tap, so the request is answered with envelope code 0.
        reply(kGrant, envelope(0));
        tapStudent(c.tapped, 1);
        pumpFor();
        auto requests = requestsTo(kGrant);
        ASSERT_EQ(requests.size(), 1u);
        // The request carries exactly these fields, in this order.
        EXPECT_EQ(names(requests[0]), (std::vector<std::string>{"id", "courseSchedId", "signAssistantId"}));
        EXPECT_EQ(requests[0].field("courseSchedId"), "88");
        EXPECT_EQ(requests[0].field("signAssistantId"), c.signAssistantId);
        EXPECT_EQ(requests[0].header("sessionId"), kSessionId);
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(selected(), c.selectedAfter);
        // Time moves on and the recorded requests are cleared, so each case counts only its own
        // grant.
        advance(2);
        sim().http().clearRequests();
    }
}

TEST_F(AuthorizationBoardTest, StudentsWithOneNameOrACleanedNameAreToldApartByTheirRows)
{
    // Students 1 and 2 share a name, and student 3's name holds a space; student 1 holds the
    // right.
    open(Value::array({row("1", "王芳"), row("2", "王芳"), row("3", "李 明")}), "1");
    EXPECT_EQ(cellOf("1")->selectBtn()->isSelected(), true);
    EXPECT_EQ(cellOf("2")->selectBtn()->isSelected(), false);
    ASSERT_NE(cellOf("3"), nullptr);
    EXPECT_EQ(cellOf("3")->name()->text(), "李 明");
    EXPECT_EQ(cellOf("1")->name()->text(), "王芳");

    reply(kGrant, envelope(0));
    tapStudent("2", 1);
    // Tapping student 2 sends 2, not the stuId of the other 王芳.
    EXPECT_EQ(requestsTo(kGrant).back().field("signAssistantId"), "2");
    EXPECT_FALSE(cellOf("1")->selectBtn()->isSelected());
    EXPECT_TRUE(cellOf("2")->selectBtn()->isSelected());

    advance(2);
    reply(kGrant, envelope(0));
    // This is the second grant in the test, so the total awaited is 2.
    tapStudent("3", 2);
    EXPECT_EQ(requestsTo(kGrant).back().field("signAssistantId"), "3");
    EXPECT_EQ(board_->chosenStuId(), "3");
    EXPECT_TRUE(cellOf("3")->selectBtn()->isSelected());
}

TEST_F(AuthorizationBoardTest, AGrantThatDoesNotGoThroughPutsTheListBack)
{
    // The same check runs once for a refused reply (code 1) and once for a dropped connection.
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "refused");
        open(Value::array({row("1", "张三"), row("2", "李四")}), "1");
        if (dropped)
            dropConnection(kGrant);
        else
            reply(kGrant, envelope(1));
        tapStudent("2", 1);
        // The wait lasts until the reply is handled and the progress tip is gone.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && tipText() != "正在操作"; }));
        // The right stays with the earlier holder, 张三.
        EXPECT_EQ(selected(), (std::vector<std::string>{"张三"}));
        EXPECT_EQ(tipText(), "");
        // Only a dropped connection shows an alert; a refusal leaves just the cleared tip.
        EXPECT_EQ(shownAlert() != nullptr, dropped);
        if (dropped) pressAlertButton("确定");
        // Clearing the scripts keeps the dropped connection from answering the next case.
        sim().http().clearScripts();
        sim().http().clearRequests();
    }
}

TEST_F(AuthorizationBoardTest, RowsMadeLaterByScrollingShowTheCurrentChoice)
{
    Value rows = Value::array();
    // Forty rows are more than fit on screen, so scrolling makes cells anew.
    for (int i = 0; i < 40; ++i) rows.append(row(std::to_string(100 + i), "学生" + std::to_string(100 + i)));
    open(rows, "100");
    reply(kGrant, envelope(0));
    tapStudent("101", 1);
    pumpFor();
    int lastSection = table().numberOfSections() - 1;
    // Scrolling to the last row and back to the first makes the top rows' cells again.
    table().scrollToRow({lastSection, table().numberOfRows(lastSection) - 1}, ScrollPosition::Bottom, false);
    table().scrollToRow({0, 0}, ScrollPosition::Top, false);
    // The rebuilt cells show 学生101, the student chosen by the tap, not the holder the board opened
    // with.
    EXPECT_EQ(selected(), (std::vector<std::string>{"学生101"}));
    EXPECT_EQ(board_->chosenStuId(), "101");
}

}  // namespace
