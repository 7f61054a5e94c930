/*
 * Drives PublicIntroBoard, the screen for one public account, through the harness's simulated
 * network and navigation stack. open starts the harness, hands the board an account record and
 * pushes it; done taps the board's single action button. That button's title, signal and
 * visibility, and whether the name and introduction can be edited, depend on the account's
 * creator, its follow status and its type. Tests script replies with reply, hold or replyText
 * before pressing, then pump the run loop and check the requests sent to the update, fans and info
 * paths, the tip text and which board is on top.
 */
#include "public/PublicAccountsHarness.h"
#include "support/RepeatedText.h"

#include "core/BaseButton.h"
#include "core/PostImage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "public/PublicIntroBoard.h"

#include <fstream>

using namespace platform;
using namespace public_test;

namespace {

// Local names for the board's request paths, used to script replies and to filter recorded
// requests.
constexpr const char* kIntroUpdatePath = PublicIntroBoard::kUpdatePath;
constexpr const char* kIntroFansPath = PublicIntroBoard::kFansPath;
constexpr const char* kIntroInfoPath = PublicIntroBoard::kInfoPath;

// owner is a Value so cases can give the creator id either as a string or as a number; followed is
// the follow status as text.
Value account(Value owner, int type = 1, const char* followed = "0")
{
    return Value::dict({{"id", 5},
                        {"name", "摄影社"},
                        {"description", "拍照"},
                        {"picUrl", "http://127.0.0.1:1/logo.png"},
                        {"createUserId", owner},
                        {"publicOrgType", type},
                        {"inPublicOrgStatus", followed}});
}

class PublicIntroBoardTest : public PublicAccountsHarness {
protected:
    // Starts the harness and pushes a new board holding the record, keeping it in intro so later
    // steps can reach its views.
    PublicIntroBoard& open(const Value& record)
    {
        start();
        intro = make<PublicIntroBoard>();
        intro->setDictInfo(record);
        return push(intro);
    }
    void done() { tap(*intro->btnDone()); }

    std::shared_ptr<PublicIntroBoard> intro;
};

TEST_F(PublicIntroBoardTest, TheOwnerEditsOthersFollowOrSeeNoButtonOnTypeTwo)
{
    // Only creator 7 gets the editable form, the btn1 background and the update signal. The number
    // 8 must behave as the string "8" does, follow status picks the follow or unfollow title, and
    // type 2 hides the button from a non-creator.
    struct Case {
        Value owner;
        int type;
        const char* followed;
        const char* title;
        std::string signal;
        bool hidden;
        bool editable;
    } cases[] = {
        {"7", 2, "0", "确  定", PublicIntroBoard::UPDATE(), false, true},
        {"8", 1, "1", "取消关注", PublicIntroBoard::CANCEL(), false, false},
        {8, 1, "0", "关 注", PublicIntroBoard::ATTENTION(), false, false},
        {"8", 2, "0", "关 注", PublicIntroBoard::ATTENTION(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        open(account(c.owner, c.type, c.followed));
        EXPECT_EQ(intro->title(), "摄影社");
        EXPECT_EQ(intro->btnDone()->title(), c.title);
        EXPECT_EQ(intro->btnDone()->signal(), c.signal);
        EXPECT_EQ(intro->btnDone()->isHidden(), c.hidden);
        EXPECT_EQ(intro->btnDone()->backgroundImage()->name(), c.editable ? "btn1" : "btn_yellow");
        EXPECT_EQ(intro->fieldName()->isUserInteractionEnabled(), c.editable);
        EXPECT_EQ(intro->textIntro()->isUserInteractionEnabled(), c.editable);
        EXPECT_EQ(intro->fieldName()->text(), "摄影社");
        restart();
    }
}

TEST_F(PublicIntroBoardTest, EditsAreCheckedTrimmedInUtf16UnitsAndSentAsTyped)
{
    // Names are trimmed of spaces, tabs and ideographic spaces before the empty check, and length
    // is counted in UTF-16 units. Twelve CJK characters pass and thirteen fail; eleven plus one
    // emoji, a surrogate pair, also count as thirteen. The introduction allows 50 units, and a
    // lone newline is not taken as empty. Accepted values are sent untrimmed, as typed.
    struct Case {
        std::string name, intro;
        const char* tip;   // nullptr: the update goes
    } cases[] = {
        {"", "简介", "社团名字不能为空"},
        {" \t", "简介", "社团名字不能为空"},
        {"名字", "\u3000 ", "请输入社团介绍"},
        {repeatedText("汉", 12), "简介", nullptr},
        {repeatedText("汉", 13), "简介", "社团名字不能超过12个字符"},
        {repeatedText("汉", 11) + "😀", "简介", "社团名字不能超过12个字符"},
        {"\u3000名字\u3000", "简介", nullptr},
        {"名字", "\n", nullptr},
        {"名字", repeatedText("a", 50), nullptr},
        {"名字", repeatedText("a", 51), "社团介绍不能超出50个字符"},
    };
    open(account("7"));
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.intro);
        intro->fieldName()->setText(c.name);
        intro->textIntro()->setText(c.intro);
        // Accepted cases get a rejecting status, so the board stays open and the loop can keep
        // pressing on the same screen.
        if (!c.tip) reply(kIntroUpdatePath, status(1, "no"));
        done();
        if (c.tip) {
            EXPECT_EQ(tipText(), c.tip);
            // After waiting, the request count must still equal the number of accepted presses so
            // far: a rejected edit sends nothing.
            pumpFor(30);
            EXPECT_EQ(requestsTo(kIntroUpdatePath).size(), sent);
        } else {
            settle(kIntroUpdatePath, ++sent);
            EXPECT_EQ(requestsTo(kIntroUpdatePath).back().fields,
                      (Fields{{"id", kUserId}, {"name", c.name}, {"description", c.intro}, {"publicOrgId", "5"}}));
            EXPECT_EQ(tipText(), "");
        }
        advance(3);
    }
    EXPECT_EQ(top(), intro.get());
}

TEST_F(PublicIntroBoardTest, AnAcceptedUpdatePopsABodyThatIsNoReplyIsAlerted)
{
    // Over a plain screen: the timetable's own replies, once it shows again, would take the tip.
    start();
    push(make<BaseBoard>());
    intro = make<PublicIntroBoard>();
    intro->setDictInfo(account("7"));
    push(intro);
    // A body that is not a proper reply is alerted as a network failure, and the board stays in
    // place after the alert is dismissed.
    replyText(kIntroUpdatePath, "<html>oops</html>");
    done();
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    pressAlertButton("确定");
    EXPECT_EQ(top(), intro.get());
    // A second press waits for the first's reply.
    hold(kIntroUpdatePath, ok());
    done();
    ASSERT_TRUE(held(1));
    done();
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "更新成功"; }));
    advance(1);
    EXPECT_NE(top(), intro.get());
    EXPECT_EQ(requestsTo(kIntroUpdatePath).size(), 2u);
}

TEST_F(PublicIntroBoardTest, FollowAndUnfollowTurnTheButtonOnePressOneRequest)
{
    open(account("8"));
    // The same one-press-one-request rule holds for following; success turns the button to the
    // unfollow title.
    hold(kIntroFansPath, ok());
    done();
    ASSERT_TRUE(held(1));
    done();
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "关注成功"; }));
    EXPECT_EQ(intro->btnDone()->title(), "取消关注");
    EXPECT_EQ(intro->dictInfo()["inPublicOrgStatus"].toText(), "0");
    advance(3);
    reply(kIntroFansPath, ok());
    done();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "取消关注成功"; }));
    EXPECT_EQ(intro->btnDone()->title(), "关 注");
    auto fans = requestsTo(kIntroFansPath);
    ASSERT_EQ(fans.size(), 2u);
    // Follow sends fansType 1 and unfollow sends 2; both carry the user id and the account id as
    // text.
    EXPECT_EQ(fans[0].fields, (Fields{{"id", kUserId}, {"fansType", "1"}, {"publicOrgId", "5"}}));
    EXPECT_EQ(fans[1].fields, (Fields{{"id", kUserId}, {"fansType", "2"}, {"publicOrgId", "5"}}));
}

TEST_F(PublicIntroBoardTest, LoadingByIdBuildsThePageOnlyFromAnAcceptedRecord)
{
    // Entering by id, the board has no record until the info reply arrives. A rejected reply
    // leaves no button and no title, while an accepted one builds the page and, for creator 7, the
    // owner state.
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        start();
        if (accepted)
            reply(kIntroInfoPath, ok(account("7")));
        else
            reply(kIntroInfoPath, status(1, "no"));
        intro = make<PublicIntroBoard>();
        intro->setIsInfoEnter(true);
        intro->setStrPublicOrgId("5");
        mainStack().push(intro, false);
        Window::layoutAll();
        EXPECT_EQ(intro->title(), "");
        // The loading tip shows before the reply is handled; settle then waits for the single info
        // request.
        EXPECT_EQ(tipText(), "正在加载");
        settle(kIntroInfoPath, 1);
        EXPECT_EQ(requestsTo(kIntroInfoPath)[0].fields, (Fields{{"id", kUserId}, {"publicOrgId", "5"}}));
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(intro->btnDone() != nullptr, accepted);
        EXPECT_EQ(intro->title(), accepted ? "摄影社" : "");
        if (accepted) {
            EXPECT_TRUE(intro->isOwner());
        }
        // Either way, the back button pops the board.
        intro->sendUISignal(NaviBar::LEFT_TOUCHED());
        advance(1);
        EXPECT_NE(top(), intro.get());
        restart();
    }
}

TEST_F(PublicIntroBoardTest, ANewLogoGoesUpSixHundredFortyWideWithTheAccountAndStaysOnThisScreen)
{
    // A picked picture wider than 640 is scaled to 640 wide keeping its aspect ratio, so 1280 by
    // 960 goes up as 640 by 480, while one already 640 wide goes up unchanged.
    struct Case {
        int width, height, sentWidth, sentHeight;
    } cases[] = {{1280, 960, 640, 480}, {640, 300, 640, 300}};
    Value record = account("7");
    open(record);
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        tap(*intro->avatar());
        tapText("从相册选择");
        advance(1);
        reply(kImageUploadPath, uploaded(40 + int(sent)));
        // The picker delegate is called directly with a generated picture, after the album choice
        // has been tapped.
        intro->imagePickerDidFinishPicking(*make<ImagePicker>(), picture(c.width, c.height));
        advance(1);
        settle(kImageUploadPath, ++sent);
        const auto upload = requestsTo(kImageUploadPath).back();
        EXPECT_EQ(upload.field("bisType"), "2");
        EXPECT_EQ(upload.field("publicOrgId"), "5");
        ASSERT_EQ(upload.files.size(), 1u);
        const std::string path = dataDir() + "/logo.jpg";
        // The uploaded bytes are written to disk and decoded, to read the dimensions of the JPEG
        // actually sent.
        std::ofstream(path, std::ios::binary) << upload.files[0].bytes;
        PixelImageRef jpeg = readPixelImage(path);
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->width(), c.sentWidth);
        EXPECT_EQ(jpeg->height(), c.sentHeight);
        // picUrl takes the URL from the upload reply, numbered 40 plus the upload's index.
        EXPECT_EQ(intro->dictInfo()["picUrl"].toText(), "http://127.0.0.1:1/p" + std::to_string(40 + sent - 1) + ".jpg");
        EXPECT_EQ(tipText(), "");
    }
    // After both uploads the record handed to open still holds the old logo; only the board's
    // dictInfo has the new URL.
    EXPECT_EQ(record["picUrl"].toText(), "http://127.0.0.1:1/logo.png");
}

}  // namespace
