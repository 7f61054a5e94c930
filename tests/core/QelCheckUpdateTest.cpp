/*
 * Checks the version check against the simulator set as the platform host: checkVerBySchoolCode
 * posts the school code and three numbers, and the reply decides between an offer alert, a tip
 * toast and a HUD message. check() clears whatever is shown, scripts the reply body, runs one
 * check and reports the first thing that appears as a short text. The local version and the last
 * kept reply live across checks, so SetUp and TearDown reset both. A RecordingOpener replaces the
 * shared URL opener and records the addresses the offer buttons open.
 */
#include "CoreSimTest.h"

#include "core/QelCheckUpdate.h"
#include "platform/base/AppSettings.h"
#include "platform/base/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/ToastCenter.h"

using platform::AlertView;
using platform::HudToast;
using platform::ToastCenter;
using platform::Value;
using schoolsim::SimFields;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

const char* kVersion = QelCheckUpdate::kVersionPath;

class RecordingOpener : public platform::UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    // Records the address and reports it opened, without opening anything.
    bool launch(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

// Values are pasted into the JSON unescaped, so they must hold no quote or backslash.
std::string versionReply(const std::string& version, const std::string& mustUpdate = "0",
                         const std::string& url = "http://127.0.0.1/teacher.apk")
{
    return R"({"INFO":{"version":")" + version + R"(","mustUpdate":")" + mustUpdate + R"(","url":")" + url + R"("}})";
}

class QelCheckUpdateTest : public CoreSimTest {
protected:
    void SetUp() override
    {
        CoreSimTest::SetUp();
        // The platform host is saved and pointed at the simulator; TearDown restores it.
        savedHost_ = platform::AppSettings::platformHost();
        ASSERT_TRUE(platform::AppSettings::setPlatformHost(sim_->baseUrl()));
        opener = std::make_shared<RecordingOpener>();
        platform::UrlOpener::setShared(opener);
        QelCheckUpdate::setLocalVersion("1.9");
        QelCheckUpdate::forgetKeptReply();
    }

    void TearDown() override
    {
        QelCheckUpdate::setLocalVersion(std::nullopt);
        QelCheckUpdate::forgetKeptReply();
        platform::UrlOpener::setShared(nullptr);
        platform::AppSettings::setPlatformHost(savedHost_);
        HudToast::shared().hide();
        CoreSimTest::TearDown();
    }

    // Runs one check against the reply body and gives what the user sees:
    // "tip:<text>", "hud:<text>", or "alert <tag>:<message>|<buttons>".
    std::string check(const std::string& body)
    {
        // Anything left showing from an earlier check is dismissed first, so what is found belongs
        // to this reply.
        ToastCenter::shared().dismiss();
        HudToast::shared().hide();
        AlertView::dismissAll();
        http().script(kVersion, SimScript::replyWith(SimReply::text(body)));
        QelCheckUpdate::checkVerBySchoolCode(Value("S01"), 2, 2, 1);
        // When more than one is up, the tip wins over the HUD and both over an alert; "nothing"
        // means none appeared within the pump's time.
        if (!pumpUntil([] { return ToastCenter::shared().isShowing() || HudToast::shared().isShowing() || AlertView::topAlert(); }))
            return "nothing";
        if (ToastCenter::shared().isShowing()) return "tip:" + ToastCenter::shared().text();
        if (HudToast::shared().isShowing()) return "hud:" + HudToast::shared().text();
        AlertView* alert = AlertView::topAlert();
        // An alert reads as its tag, title/message, then each button after a bar.
        std::string shown = "alert " + std::to_string(alert->tag()) + ":" + alert->title() + "/" + alert->message();
        for (const auto& title : alert->buttonTitles()) shown += "|" + title;
        return shown;
    }

    std::shared_ptr<RecordingOpener> opener;
    std::string savedHost_;
};

TEST_F(QelCheckUpdateTest, TheReplyDecidesBetweenTheOffersAndTheTips)
{
    // The tag tells the offers apart: 10001 with one button when the update may wait, 10000 with
    // cancel and update when it must.
    const std::string mayOffer = "alert 10001:更新/有新的版本更新|确定";
    const std::string mustOffer = "alert 10000:更新/有新版本可供下载|取消|更新";
    const std::string upToDate = "tip:已是最新版本";
    const std::string unreadable = "hud:更新接口返回数据JSON解析失败!";
    struct Case {
        std::string what, local, body, expected;
    };
    // Versions compare as their leading decimal number: "1.10" reads 1.1, below 1.9, and "1.2.9"
    // and "1.2.3" both read 1.2, so neither is newer. Unreadable bodies give the HUD message,
    // while readable ones with no version, not JSON or a bare value read as up to date.
    const Case cases[] = {
        {"newer", "1.9", versionReply("2.0"), mayOffer},
        {"same", "1.9", versionReply("1.9"), upToDate},
        {"1.10 reads as 1.1", "1.9", versionReply("1.10"), upToDate},
        {"only the leading number counts", "1.2.9", versionReply("1.2.3"), upToDate},
        {"older", "2.0", versionReply("1.9"), upToDate},
        {"must update", "1.9", versionReply("2.0", "1"), mustOffer},
        {"must update absent", "1.9", R"({"INFO":{"version":"3"}})", mayOffer},
        {"version as a number", "1.9", R"({"INFO":{"version":2.5}})", mayOffer},
        {"line breaks inside the JSON", "1.9", "{\"INFO\":\r\n{\"version\":\n\"2.0\"}}\r\n", mayOffer},
        {"percent escapes", "1.9", "%7B%22INFO%22:%7B%22version%22:%222.0%22%7D%7D", mayOffer},
        {"no version", "1.9", R"({"INFO":{"mustUpdate":"1"}})", upToDate},
        {"not JSON", "1.9", "<html>maintenance</html>", upToDate},
        {"bare value", "1.9", "\"2.0\"", upToDate},
        {"empty body", "1.9", "", unreadable},
        {"only line breaks", "1.9", "\r\n\r\n", unreadable},
        {"not UTF-8", "1.9", "{\"INFO\":{\"version\":\"2.0\xff\"}}", unreadable},
        {"broken escape", "1.9", "{\"INFO\":{\"version\":\"2.0%zz\"}}", unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelCheckUpdate::setLocalVersion(c.local);
        EXPECT_EQ(check(c.body), c.expected);
    }
}

TEST_F(QelCheckUpdateTest, TheRequestGoesToThePlatformHostWithItsFields)
{
    // The version offered is older, so no alert stays up; the request is a POST carrying
    // schoolCode S01, machineType 1, and appType and systemType 2.
    check(versionReply("1.0"));
    auto received = http().requestsTo(kVersion);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].fields,
              (SimFields{{"appType", "2"}, {"machineType", "1"}, {"schoolCode", "S01"}, {"systemType", "2"}}));
}

TEST_F(QelCheckUpdateTest, OfferButtonsOpenTheAddress)
{
    // Cancel on the must-update offer opens nothing; its update button and the may-update offer's
    // one button each open the reply's url.
    ASSERT_EQ(check(versionReply("2.0", "1", "http://127.0.0.1/v2.apk")).substr(0, 11), "alert 10000");
    AlertView::topAlert()->pressButton("取消");
    EXPECT_TRUE(opener->opened.empty());

    check(versionReply("2.0", "1", "http://127.0.0.1/v2.apk"));
    AlertView::topAlert()->pressButton("更新");
    EXPECT_EQ(opener->opened, std::vector<std::string>{"http://127.0.0.1/v2.apk"});

    check(versionReply("2.1", "0", "https://127.0.0.1/v21.apk"));
    AlertView::topAlert()->pressButton("确定");
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"http://127.0.0.1/v2.apk", "https://127.0.0.1/v21.apk"}));
}

TEST_F(QelCheckUpdateTest, OnlyWebAddressesAreOpened)
{
    // Addresses that are not http or https, or empty, still raise the offer, but its button opens
    // nothing; the same holds for a reply with no url.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", ""}) {
        SCOPED_TRACE(url);
        ASSERT_EQ(check(versionReply("2.0", "0", url)).substr(0, 11), "alert 10001");
        AlertView::topAlert()->pressButton("确定");
    }
    check(R"({"INFO":{"version":"2.0"}})");
    AlertView::topAlert()->pressButton("确定");
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(QelCheckUpdateTest, TheButtonReadsTheLastKeptReply)
{
    check(versionReply("2.0", "0", "http://127.0.0.1/first.apk"));
    auto firstOffer = std::static_pointer_cast<AlertView>(AlertView::topAlert()->sharedView());
    // An empty reply keeps the earlier one; one that is not JSON leaves none.
    check("");
    EXPECT_EQ(QelCheckUpdate::keptReply()["INFO"]["url"].toText(), "http://127.0.0.1/first.apk");
    firstOffer->show();
    firstOffer->pressButton("确定");
    EXPECT_EQ(opener->opened, std::vector<std::string>{"http://127.0.0.1/first.apk"});

    check("not json");
    EXPECT_TRUE(QelCheckUpdate::keptReply().isAbsent());
    firstOffer->show();
    firstOffer->pressButton("确定");
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(QelCheckUpdateTest, ATransportFailureShowsNothing)
{
    // A dropped connection is given 200 pumps and must show no toast, HUD or alert.
    http().script(kVersion, SimScript::drop());
    QelCheckUpdate::checkVerBySchoolCode(Value("S01"), 2, 2, 1);
    ASSERT_TRUE(http().waitForRequests(1));
    pumpFor(200);
    EXPECT_FALSE(ToastCenter::shared().isShowing());
    EXPECT_FALSE(HudToast::shared().isShowing());
    EXPECT_EQ(AlertView::topAlert(), nullptr);
}

TEST(QelCheckUpdateVersionTest, LeadingDecimalNumbers)
{
    struct Case {
        const char* text;
        double number;
    };
    // Leading spaces are skipped and trailing letters ignored, a minus sign and a leading dot are
    // taken, and a text that starts with no number reads 0, e.g. "v2".
    for (Case c : {Case{"2.0", 2.0}, Case{"1.10", 1.1}, Case{"1.2.3", 1.2}, Case{"10", 10}, Case{" 3.5beta", 3.5},
                   Case{"v2", 0}, Case{"", 0}, Case{".5", 0.5}, Case{"-1.5", -1.5}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(QelCheckUpdate::leadingNumber(c.text), c.number);
    }
}

}  // namespace
