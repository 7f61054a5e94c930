/*
 * Tests the public-account application pane that opens from the public tab. It checks the pane's
 * field checks, the upload-then-create request pair, and how each reply decides whether the form
 * is cleared. The fixture shows tab 3, waits on the organisation list, then taps the apply button
 * so that board->viewCreate() exists; fill, pickLogo and done all act on that pane. Replies are
 * scripted on the simulated server before done() is tapped, so each request finds its answer
 * waiting.
 */
#include "public/PublicAccountsHarness.h"

#include "core/PostImage.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TabRouter.h"
#include "public/CreateAccountView.h"
#include "public/PublicBoard.h"
#include "public/PublicCreateSuccessBoard.h"

using namespace platform;
using namespace public_test;

namespace {

constexpr const char* kCreate = CreateAccountView::kCreatePath;

class CreateAccountViewTest : public PublicAccountsHarness {
protected:
    void open()
    {
        start();
        MainBoard::sharedInstance()->selectIndexPage(3);
        board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
        ASSERT_NE(board, nullptr);
        settle("app/publicorg/get_all_public_org_msg_list.action", 2);
        tapText("申请公众号");
        ASSERT_NE(board->viewCreate(), nullptr);
    }
    CreateAccountView& pane() { return *board->viewCreate(); }
    void fill(const std::string& name, const std::string& intro)
    {
        pane().field()->setText(name);
        pane().textView()->setText(intro);
    }
    void pickLogo(int width = 800, int height = 600)
    {
        tap(*pane().logo());
        tapText("从相册选择");
        advance(1);
        // The picker's finish callback is called directly with a made-up picture of the given
        // size, after the album choice has been tapped.
        pane().imagePickerDidFinishPicking(*make<ImagePicker>(), picture(width, height));
        advance(1);
    }
    void done() { tapText("完成"); }
    bool formCleared()
    {
        // The form counts as cleared only when both texts are empty and no logo is held.
        return pane().field()->text().empty() && pane().textView()->text().empty() && !pane().imgTemp();
    }

    PublicBoard* board = nullptr;
};

TEST_F(CreateAccountViewTest, ChecksRunInOrderAndNothingGoesOutOnARefusal)
{
    // Each case gets past the earlier checks and fails exactly one, so the tips show the order of
    // the checks: name, intro, name length, intro length, logo. An intro of spaces and a tab
    // counts as empty, while a lone newline passes on to the logo check.
    struct Case {
        std::string name, intro;
        bool logo;
        const char* tip;
    } cases[] = {
        {"", "", false, "请输入公众号名称"},
        {"名字", " \t", false, "请输入公众号简介"},
        {"一二三四五六七八九十一二三", "简介", false, "公众号名字不能超过12个字符"},
        {"名字", std::string(51, 'a'), false, "公众号介绍不能超出50个字符"},
        {"名字", "\n", false, "请选择上传公众号logo"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        fill(c.name, c.intro);
        done();
        EXPECT_EQ(tipText(), c.tip);
        // Advancing three seconds lets the previous tip go, so each case reads only its own tip.
        advance(3);
    }
    // Thirty more seconds of pumping make sure no upload or create request trails behind a
    // refusal.
    pumpFor(30);
    EXPECT_TRUE(requestsTo(kImageUploadPath).empty());
    EXPECT_TRUE(requestsTo(kCreate).empty());
}

TEST_F(CreateAccountViewTest, ThePicturedApplicationIsSentAsTypedThenTheConfirmationAndAnEmptyForm)
{
    open();
    pane().field()->sendUISignal(SignalTextField::WILL_ACTIVE());
    advance(1);
    // Activating the name field scrolls the pane to 80, and activating the intro scrolls it to
    // 120.
    EXPECT_EQ(pane().myScrollView()->contentOffset(), (Point{0, 80}));
    pane().textView()->sendUISignal(SignalTextView::WILL_ACTIVE());
    advance(1);
    EXPECT_EQ(pane().myScrollView()->contentOffset(), (Point{0, 120}));
    pane().myScrollView()->setContentOffset({0, 0});

    pickLogo(1000, 500);
    ASSERT_NE(pane().imgTemp(), nullptr);
    // A 1000 by 500 pick is held scaled to a width of 640.
    EXPECT_EQ(pane().imgTemp()->width(), 640);
    // The spaces and newlines around the texts are kept and sent as typed.
    fill(" 摄影社 ", "\n拍照\n");
    // The upload reply is held, so the waiting tip can be read while the request stalls. held(1)
    // confirms that the stall took hold.
    hold(kImageUploadPath, uploaded(50));
    reply(kCreate, ok());
    done();
    ASSERT_TRUE(held(1));
    EXPECT_EQ(tipText(), "正在创建");
    EXPECT_FALSE(requestsTo(kImageUploadPath)[0].hasField("publicOrgId"));
    EXPECT_EQ(requestsTo(kImageUploadPath)[0].field("bisType"), "2");
    sim().http().releaseStalls();
    settle(kCreate, 1);
    // picUrl is the address returned by uploaded(50), so the create request goes out only after
    // the upload has answered.
    EXPECT_EQ(requestsTo(kCreate)[0].fields, (Fields{{"id", kUserId},
                                                      {"name", " 摄影社 "},
                                                      {"description", "\n拍照\n"},
                                                      {"picUrl", "http://127.0.0.1:1/p50.jpg"}}));
    advance(1);
    auto* success = dynamic_cast<PublicCreateSuccessBoard*>(top());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->title(), "申请公众号");
    EXPECT_EQ(tipText(), "");
    EXPECT_TRUE(formCleared());
    mainStack().pop(false);
    advance(1);
    fill("名字", "简介");
    done();
    // The logo was cleared along with the texts, so a new attempt stops at the logo check.
    EXPECT_EQ(tipText(), "请选择上传公众号logo");
}

TEST_F(CreateAccountViewTest, RefusalsClearOrKeepTheFormByStatusAndAGivenUpUploadKeepsIt)
{
    // The status in the reply decides what happens. Status 1 clears the form and shows the
    // message. Status 2 keeps the form and shows no tip. Status 5 keeps the form and shows the
    // message.
    struct Case {
        const char* name;
        std::string body;
        bool cleared;
        const char* tip;
        bool alert = false;
    } cases[] = {
        {"status 1", JsonCodec::serialize(status(1, "名字已被使用")), true, "名字已被使用"},
        {"status 2", JsonCodec::serialize(status(2, "无")), false, ""},
        {"status 5", JsonCodec::serialize(status(5, "服务器忙")), false, "服务器忙"},
        // A body that is no reply fails like the transport: never a cleared form.
        {"not JSON", "<html>502</html>", false, "", true},
    };
    open();
    // sent counts create requests across all cases, because settle waits for a running total on
    // the path.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickLogo();
        fill("名字", "简介");
        reply(kImageUploadPath, uploaded(51));
        replyText(kCreate, c.body);
        done();
        settle(kCreate, ++sent);
        if (c.alert) {
            ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(formCleared(), c.cleared);
        EXPECT_EQ(dynamic_cast<PublicCreateSuccessBoard*>(top()), nullptr);
        advance(3);
    }
    // The upload fails and the user gives up: the tip goes, the form stays.
    pickLogo();
    fill("名字", "简介");
    reply(kImageUploadPath, status(1, "失败"));
    done();
    // A failed upload brings up the retry alert from PostImage. Pressing cancel on it gives up
    // without sending the create request.
    ASSERT_TRUE(pumpUntil([&] { return alertMessage() == PostImage::kRetryMessage; }));
    pressAlertButton("取消");
    advance(1);
    EXPECT_EQ(tipText(), "");
    EXPECT_FALSE(formCleared());
    EXPECT_EQ(pane().field()->text(), "名字");
}

}  // namespace
