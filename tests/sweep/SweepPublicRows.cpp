// The public accounts: the feed, the school's accounts, an account's introduction, messages
// and comments, applying for an account and posting to one.
#include "sweep/SweepFixture.h"

#include "public/PublicAccountsHarness.h"

#include "core/BaseBoard.h"
#include "core/BaseButton.h"
#include "core/CommentInputBar.h"
#include "messaging/CommentListBoard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "public/CreateAccountView.h"
#include "public/PublicAccountInfoListBoard.h"
#include "public/PublicBoard.h"
#include "public/PublicInfoView.h"
#include "public/PublicMsgCell.h"
#include "public/PublicIntroBoard.h"
#include "public/PublishBoard.h"
#include "public/SchoolPublicCell.h"
#include "public/SchoolPublicView.h"

using namespace platform;

namespace {

Value account(const char* owner)
{
    // The record's id 5 is the same id openIntroById asks for. createUserId is the only field a
    // caller chooses. The intro rows below differ only in this owner and in the request the done
    // button sends: "7" goes with upd_public_org_info, "8" with publc_org_fans.
    return Value::dict({{"id", 5},
                        {"name", "摄影社"},
                        {"description", "拍照"},
                        {"picUrl", ""},
                        {"createUserId", owner},
                        {"publicOrgType", 1},
                        {"inPublicOrgStatus", "0"}});
}

// The sweep fixture over the public accounts harness. The using-declarations make the harness
// helpers public, so the rows' lambdas, which get only a PublicSweep&, can call them. Each row's
// reach sets a screen up with the helpers below, its trigger sends the swept request, and its
// shows checks the result against the screen pointers kept in the fields at the end.
class PublicSweep : public SweepFixture<PublicSweep, PublicAccountsHarness> {
public:
    using PublicAccountsHarness::advance;
    using PublicAccountsHarness::mainStack;
    using PublicAccountsHarness::pumpUntil;
    using PublicAccountsHarness::push;
    using PublicAccountsHarness::repliesHandled;
    using PublicAccountsHarness::settle;
    using PublicAccountsHarness::start;
    using PublicAccountsHarness::tap;
    using PublicAccountsHarness::tapText;
    using PublicAccountsHarness::top;

    // A null screen reads as not on top, so a row whose screen was never made fails the check
    // instead of matching an empty stack.
    bool onTop(const ViewController* screen) { return screen && top() == screen; }
    PublicBoard* board() const
    {
        // The tab's screen is looked up by the name of tab 3, the same index showTab selects. The
        // cast gives null when that screen is missing or is not a PublicBoard, which openTab
        // asserts against.
        return dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
    }
    void showTab() { MainBoard::sharedInstance()->selectIndexPage(3); }
    // The public tab, its feed's two first-page requests answered.
    void openTab()
    {
        start();
        showTab();
        ASSERT_NE(board(), nullptr);
        // The feed asks for its first page twice, so the settle waits for two requests to the list
        // path. The pump then waits until their replies are handled, so the trigger starts from an
        // idle screen.
        settle(PublicInfoView::kListPath, 2);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    // The feed's comment bar open on its first row, a comment typed.
    void typeFeedComment()
    {
        // A failed ASSERT in a helper only returns from that helper. Wrapping each nested call in
        // ASSERT_NO_FATAL_FAILURE stops the caller as well.
        ASSERT_NO_FATAL_FAILURE(openTab());
        PublicInfoView& feed = *board()->viewPublicInfo();
        ASSERT_NO_FATAL_FAILURE(tapComment(*feed.myTableView()));
        // The bar must be visible before typing. Otherwise the text would go into a field that the
        // send button never reads.
        ASSERT_FALSE(feed.toolBar()->isHidden());
        feed.field()->setText("好");
    }
    // The comment label of a message list's first row: the comment bar opens.
    void tapComment(TableView& table)
    {
        // Laying out first means the table has built its visible rows, so cellForRow can return
        // row 0.
        Window::layoutAll();
        // The cast is null when row 0 is absent or is another kind of cell, so the assert catches
        // an empty list before the tap.
        auto* cell = dynamic_cast<PublicMsgCell*>(table.cellForRow({0, 0}));
        ASSERT_NE(cell, nullptr);
        tap(*cell->labelComment());
    }
    // The school's accounts listed.
    void openSchoolAccounts()
    {
        ASSERT_NO_FATAL_FAILURE(openTab());
        tapText("校园公众号");
        // The school list also sends two requests to its list path before it is idle.
        settle(SchoolPublicView::kListPath, 2);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    void pressFollow(int row)
    {
        Window::layoutAll();
        // Only section 0 is used. The row index picks the account, and the follow row passes 1.
        auto* cell =
            dynamic_cast<SchoolPublicCell*>(board()->viewSchoolPublic()->myTableView()->cellForRow({0, row}));
        ASSERT_NE(cell, nullptr);
        tap(*cell->labelStatus());
    }
    // Over a plain screen, so that the main screen's own replies take no tip away.
    void openIntro(const Value& record)
    {
        start();
        push(make<BaseBoard>());
        // The record is set before the push, so the board already holds it when it appears.
        intro = make<PublicIntroBoard>();
        intro->setDictInfo(record);
        push(intro);
    }
    void openIntroById()
    {
        // This path loads the account by id instead of by record: the entering flag and the id "5"
        // are set, but no record is given. The push itself is the row's trigger, so the info
        // request is sent from here.
        intro = make<PublicIntroBoard>();
        intro->setIsInfoEnter(true);
        intro->setStrPublicOrgId("5");
        // The intro goes straight onto the main stack without animation, and the layout that
        // follows puts it in place at once.
        mainStack().push(intro, false);
        Window::layoutAll();
    }
    // The application filled in with a logo picked.
    void fillApplication()
    {
        ASSERT_NO_FATAL_FAILURE(openTab());
        tapText("申请公众号");
        CreateAccountView& pane = *board()->viewCreate();
        tap(*pane.logo());
        tapText("从相册选择");
        // Each advance of one lets the sheet, and then the picked logo, finish before the next
        // step.
        advance(1);
        // The picker's delegate method is called directly with an 800 by 600 picture, in place of
        // a user picking a photo.
        pane.imagePickerDidFinishPicking(*make<ImagePicker>(), public_test::picture(800, 600));
        advance(1);
        pane.field()->setText("名字");
        pane.textView()->setText("简介");
    }
    void openPublish()
    {
        start();
        push(make<BaseBoard>());
        publish = make<PublishBoard>();
        // The account here has id 4, unlike the intro's account (id 5).
        publish->setDictPublic(Value::dict({{"id", 4}, {"name", "摄影社"}}));
        push(publish);
        // The text is typed once the board is pushed, so the trigger only has to tap the publish
        // button.
        publish->textView()->setText("你好");
    }
    void openMessages()
    {
        // This helper does not call start: typeMessageComment and the list row's reach call it
        // first.
        messages = make<PublicAccountInfoListBoard>();
        messages->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "摄影社"}}));
        push(messages);
    }
    // An account's messages listed, the comment bar open on the first, a comment typed.
    void typeMessageComment()
    {
        start();
        openMessages();
        // The message list sends one request to its list path, where the feed sends two.
        settle(PublicAccountInfoListBoard::kListPath, 1);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        // myTableView is a field here, not a method as on the feed.
        ASSERT_NO_FATAL_FAILURE(tapComment(*messages->myTableView));
        // Only the bar's existence is checked here; the feed's check is on its bar being visible.
        ASSERT_NE(messages->toolBar(), nullptr);
        messages->field()->setText("好");
    }
    void openComments()
    {
        comments = make<CommentListBoard>();
        comments->setType(CommentListBoard::kTypePublicMessage);
        // commentNum is the string "0", and the message id 81 is the one whose comments are
        // listed.
        comments->setDictPublic(Value::dict({{"id", 81}, {"publicOrgId", 3}, {"commentNum", "0"}}));
        push(comments);
    }
    void typeComment()
    {
        start();
        openComments();
        settle("app/publicorg/get_public_org_comment_list.action", 1);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        tap(*comments->naviBar()->rightButton());   // "评论"
        // The field must exist once the button is tapped, before the comment is typed into it.
        ASSERT_NE(comments->inputBar()->field(), nullptr);
        comments->inputBar()->field()->setText("赞");
    }

    // These pointers are null until their helper runs, and then they keep the screen alive. The
    // shows lambdas compare against them, so onTop reads false for a row that never made its
    // screen.
    std::shared_ptr<PublicIntroBoard> intro;
    std::shared_ptr<PublishBoard> publish;
    std::shared_ptr<PublicAccountInfoListBoard> messages;
    std::shared_ptr<CommentListBoard> comments;
};

// Screens that take a body they cannot read for no reply at all: silent then.
SweepShown unreadableIgnored(SweepFault fault, SweepShown onStatus2, SweepShown onSuccess)
{
    // An HTML page, an empty body and cut-off JSON all expect nothing on screen. Every other fault
    // falls to the per-status expectations.
    if (fault == SweepFault::Html200 || fault == SweepFault::EmptyBody || fault == SweepFault::TruncatedJson)
        return SweepShown::nothing();
    return SweepShown::alertOnFailureOnly(fault, onStatus2, std::move(onSuccess));
}

// Screens that stop at a body left empty (once cleaned): silent then.
SweepShown emptyIgnored(SweepFault fault, SweepShown onStatus2, SweepShown onSuccess)
{
    // Only an empty body is silent here. An HTML page or cut-off JSON still goes through the
    // per-status expectations.
    if (fault == SweepFault::EmptyBody) return SweepShown::nothing();
    return SweepShown::alertOnFailureOnly(fault, std::move(onStatus2), std::move(onSuccess));
}

// The pictures of the rows and logos shown before the request keep coming into their cache.
const std::vector<std::string> kPictures{"Library/Caches/WebImageCache/"};

SweepShown stays(SweepShown shown, PublicSweep& t, const ViewController* screen, SweepFault fault)
{
    // A fault that reads as success gets no stays check, so the screen may change then. Every
    // other fault also requires the given screen to be on top.
    if (!sweepFaultReadsAsSuccess(fault))
        shown.also("the screen stays in front", [&t, screen] { return t.onTop(screen); });
    return shown;
}

const std::vector<PublicSweep::Row>& publicRows()
{
    // The static table is built once, on the first call. Each row names only the fields it sets,
    // and the rest keep their defaults.
    static const std::vector<PublicSweep::Row> rows{
        {
            // The first page is asked for twice; both meet the fault.
            .screen = "PublicInfoView",
            .path = "app/publicorg/get_all_public_org_msg_list.action",
            .reach = [](PublicSweep& t) { t.start(); },
            .trigger = [](PublicSweep& t) { t.showTab(); },
            .shows =
                [](PublicSweep&, SweepFault fault) {
                    // On the feed, Status 2 shows the no-more-results tip and a reply read as
                    // success may show anything.
                    return emptyIgnored(fault, SweepShown::tip(SweepShown::kNoMoreResults), SweepShown::anything());
                },
            .mayChange = kPictures,
            // The page holds 239 texts: made 1,000,000 characters long it is a 239 MB reply, asked
            // for twice, whose reading and row measuring outlast the sweep's guard.
            .skip = {SweepFault::LongTexts},
        },
        {
            .screen = "PublicInfoView",
            .path = "app/publicorg/add_public_org_msg_comment.action",
            .reach = [](PublicSweep& t) { t.typeFeedComment(); },
            .trigger = [](PublicSweep& t) { ASSERT_NE(t.tapText("发表"), nullptr); },
            .shows =
                [](PublicSweep&, SweepFault fault) {
                    return emptyIgnored(fault, SweepShown::tip(SweepShown::kNoMoreResults), SweepShown::anything());
                },
            .mayChange = kPictures,
        },
        {
            .screen = "SchoolPublicView",
            .path = "app/publicorg/get_public_org_list.action",
            .reach = [](PublicSweep& t) { t.openTab(); },
            .trigger = [](PublicSweep& t) { ASSERT_NE(t.tapText("校园公众号"), nullptr); },
            .shows =
                [](PublicSweep&, SweepFault fault) {
                    // Status 2 shows nothing on the school list, unlike on the feed.
                    return unreadableIgnored(fault, SweepShown::nothing(), SweepShown::anything());
                },
            .mayChange = kPictures,
        },
        {
            // The second account is followed already: its button unfollows.
            .screen = "SchoolPublicView",
            .path = "app/publicorg/publc_org_fans.action",
            .reach = [](PublicSweep& t) { t.openSchoolAccounts(); },
            .trigger = [](PublicSweep& t) { t.pressFollow(1); },
            .shows =
                [](PublicSweep&, SweepFault fault) {
                    return unreadableIgnored(fault, SweepShown::nothing(), SweepShown::anything());
                },
            .mayChange = kPictures,
        },
        {
            .screen = "PublicIntroBoard",
            .path = "app/publicorg/get_public_org_info.action",
            .reach = [](PublicSweep& t) { t.start(); },
            .trigger = [](PublicSweep& t) { t.openIntroById(); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    // Status 2 shows nothing here too, and the intro must stay in front for any
                    // fault not read as success.
                    return stays(SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::anything()),
                                 t, t.intro.get(), fault);
                },
        },
        {
            .screen = "PublicIntroBoard",
            .path = "app/publicorg/upd_public_org_info.action",
            .reach = [](PublicSweep& t) { t.openIntro(account("7")); },
            .trigger = [](PublicSweep& t) { t.tap(*t.intro->btnDone()); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    return stays(SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::anything()),
                                 t, t.intro.get(), fault);
                },
        },
        {
            .screen = "PublicIntroBoard",
            .path = "app/publicorg/publc_org_fans.action",
            .reach = [](PublicSweep& t) { t.openIntro(account("8")); },
            .trigger = [](PublicSweep& t) { t.tap(*t.intro->btnDone()); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    return stays(SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::anything()),
                                 t, t.intro.get(), fault);
                },
        },
        {
            // Sent once the logo is up.
            .screen = "CreateAccountView",
            .path = "app/publicorg/create_public_org.action",
            .reach = [](PublicSweep& t) { t.fillApplication(); },
            .trigger = [](PublicSweep& t) { ASSERT_NE(t.tapText("完成"), nullptr); },
            .shows =
                [](PublicSweep&, SweepFault fault) {
                    // This row has no stays check, so the create view is free to be left.
                    return SweepShown::standard(fault, false, SweepShown::anything());
                },
            .mayChange = kPictures,
        },
        {
            .screen = "PublishBoard",
            .path = "app/publicorg/add_public_org_msg.action",
            .reach = [](PublicSweep& t) { t.openPublish(); },
            .trigger = [](PublicSweep& t) { ASSERT_NE(t.tapText("发 布"), nullptr); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    return stays(SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::anything()),
                                 t, t.publish.get(), fault);
                },
        },
        {
            .screen = "PublicAccountInfoListBoard",
            .path = "app/publicorg/get_public_org_msg_list.action",
            .reach = [](PublicSweep& t) { t.start(); },
            .trigger = [](PublicSweep& t) { t.openMessages(); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    // Here, Status 2 shows this screen's own tip instead of the no-more-results
                    // tip.
                    return stays(emptyIgnored(fault, SweepShown::tip("暂没有公众号信息"), SweepShown::anything()), t,
                                 t.messages.get(), fault);
                },
            .mayChange = kPictures,
            // As the feed's page: 238 texts, a 238 MB reply once they are 1,000,000 characters.
            .skip = {SweepFault::LongTexts},
        },
        {
            // "暂没有公众号信息" for `STATUS` 2, as for the first page.
            .screen = "PublicAccountInfoListBoard",
            .path = "app/publicorg/add_public_org_msg_comment.action",
            .reach = [](PublicSweep& t) { t.typeMessageComment(); },
            .trigger = [](PublicSweep& t) { t.messages->sendUISignal(PublicAccountInfoListBoard::SEND()); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    return stays(emptyIgnored(fault, SweepShown::tip("暂没有公众号信息"), SweepShown::anything()), t,
                                 t.messages.get(), fault);
                },
            .mayChange = kPictures,
        },
        {
            .screen = "CommentListBoard",
            .path = "app/publicorg/get_public_org_comment_list.action",
            .reach = [](PublicSweep& t) { t.start(); },
            .trigger = [](PublicSweep& t) { t.openComments(); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    // The comment list uses the standard expectations, plus the stays check on the
                    // comment screen.
                    return stays(SweepShown::standard(fault, false, SweepShown::anything()), t, t.comments.get(),
                                 fault);
                },
        },
        {
            .screen = "CommentListBoard",
            .path = "app/publicorg/add_public_org_msg_comment.action",
            .reach = [](PublicSweep& t) { t.typeComment(); },
            .trigger = [](PublicSweep& t) { ASSERT_NE(t.tapText("发表"), nullptr); },
            .shows =
                [](PublicSweep& t, SweepFault fault) {
                    return stays(SweepShown::standard(fault, false, SweepShown::anything()), t, t.comments.get(),
                                 fault);
                },
        },
    };
    return rows;
}

// Hands publicRows to the sweep for PublicSweep.
SWEEP_ROWS(PublicSweep, publicRows);

}  // namespace
