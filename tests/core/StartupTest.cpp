#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "platform/base/TempFolder.h"
#include "support/HangGuard.h"
#include "support/HostileCacheEntries.h"
#include "support/PeakMemory.h"
#include "SimHttpServer.h"

#include "core/shell/AppDelegate.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/AppSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UrlOpener.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/Application.h"
#include "platform/device/Location.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <future>
#include <optional>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRefresh = "app/user/get_myself_user_info.action";
constexpr const char* kPoll = "app/common/get_all_msg.action";
constexpr const char* kFirstDay = "app/course/get_teacher_course_sched.action";

class StartupTest : public AppHarness {
protected:
    BoardStack* rootStack() const { return dynamic_cast<BoardStack*>(window()->rootViewController()); }
    void checkRecordKept();
};

TEST_F(StartupTest, WithoutLoginTheRootStackStartsWithTheRoleChoiceAndNothingIsRefreshed)
{
    storeSchool();
    LoginStore::setHasLogin(false);
    startApp();
    ASSERT_NE(rootStack(), nullptr);
    EXPECT_EQ(rootStack()->name(), "root");
    EXPECT_EQ(rootStack()->firstViewController()->className(), "ChooseRulerBoard");
    EXPECT_TRUE(Window::keyWindow() == window());
    pumpFor(200);
    EXPECT_TRUE(requestsTo(kRefresh).empty());
    EXPECT_FALSE(MainBoard::hasSharedInstance() && MainBoard::sharedInstance()->isViewLoaded());
}

TEST_F(StartupTest, WithLoginThePollGoesOutThenTheRefreshThenTheMainScreenShows)
{
    signIn();
    reply(kRefresh, Value::dict({{"STATUS", "0"},
                                 {"result", Value::dict({{"id", kUserId}, {"sessionId", "s-new"}, {"nickName", "新名字"}})}}));
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    RunLoop::TimePoint clockStart = RunLoop::main().now();
    startApp();
    // Both are sent during the launch, each on a connection of its own, so the order they
    // were sent in is the log's.
    std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);
    // The launch wait is on the run loop's clock: it moves the clock, not the test (that the
    // test clock's wait does not sleep is the run loop's own test).
    EXPECT_GE(RunLoop::main().now() - clockStart, seconds(AppDelegate::kLaunchWait));

    ASSERT_NE(rootStack(), nullptr);
    EXPECT_EQ(rootStack()->name(), "root");
    EXPECT_EQ(rootStack()->firstViewController(), MainBoard::sharedInstance().get());

    ASSERT_TRUE(waitForRequestsTo(kRefresh, 1));
    ASSERT_TRUE(waitForRequestsTo(kPoll, 1));
    size_t pollAt = log.find(kPoll);
    size_t refreshAt = log.find("own record refresh");
    // The main screen's first request, the timetable's day, goes out as its views are made.
    size_t mainScreenAt = log.find(kFirstDay);
    ASSERT_NE(pollAt, std::string::npos) << log;
    ASSERT_NE(refreshAt, std::string::npos) << log;
    ASSERT_NE(mainScreenAt, std::string::npos) << log;
    EXPECT_LT(pollAt, refreshAt);
    EXPECT_LT(refreshAt, mainScreenAt);

    const auto refresh = requestsTo(kRefresh).front();
    EXPECT_EQ(refresh.method, "POST");
    EXPECT_EQ(refresh.header("sessionId"), kSessionId);
    EXPECT_EQ(refresh.fieldNames(), std::vector<std::string>{"id"});
    EXPECT_EQ(refresh.field("id"), kUserId);
    ASSERT_TRUE(pumpUntil([] { return LoginStore::ownRecord()["nickName"].toText() == "新名字"; }));
    EXPECT_EQ(LoginStore::sessionId().toText(), "s-new");
}

// The launch picture is up, and drawn, before the launch wait; the first screen replaces it.
TEST_F(StartupTest, TheLaunchPictureIsDrawnBeforeTheWaitAndGoesWithIt)
{
    auto launchPictureShown = [] {
        for (Window* shown : Window::windows())
            for (auto& sub : shown->subviews())
                if (auto* picture = dynamic_cast<ImageView*>(sub.get());
                    picture && picture->image() && picture->image()->name() == AppDelegate::kLaunchImage &&
                    picture->frame() == shown->bounds())
                    return true;
        return false;
    };
    storeSchool();
    LoginStore::setHasLogin(false);
    // What runs after each turn of the loop is the desktop window's drawing.
    std::vector<bool> drawnWithThePicture;
    RunLoop::main().setAfterEachTurn([&] { drawnWithThePicture.push_back(launchPictureShown()); });
    startApp();
    RunLoop::main().setAfterEachTurn(nullptr);
    EXPECT_EQ(drawnWithThePicture, std::vector<bool>{true});
    EXPECT_FALSE(launchPictureShown());
    EXPECT_TRUE(Window::keyWindow() == window());
}

// Closing the window while the launch picture is up ends the program there: no first screen,
// and nothing goes to the school, though a stored sign-in would ask for the poll, the own record
// and the day at once.
TEST_F(StartupTest, AWindowClosedDuringTheLaunchPictureEndsTheRunUnlaunched)
{
    signIn();
    // What runs after each turn of the loop is the desktop window's: its first turn takes the close.
    RunLoop::main().setAfterEachTurn([] { RunLoop::main().stop(); });
    Application::shared().launch(std::make_shared<AppDelegate>());
    RunLoop::main().setAfterEachTurn(nullptr);
    EXPECT_TRUE(RunLoop::main().stopping()) << "the run ends with the launch";
    EXPECT_EQ(app().window(), nullptr);
    EXPECT_FALSE(MainBoard::hasSharedInstance());

    // A request sent now arrives after any the launch had sent.
    auto probe = FormRequest::post(nullptr, schoolUrl() + "probe");
    probe->send();
    ASSERT_TRUE(waitForRequestsTo("probe", 1));
    EXPECT_EQ(requestPaths(), std::vector<std::string>{"probe"});
}

// An opener that cannot start is told to the user in a tip, naming the program.
TEST_F(StartupTest, AnOpenerThatCannotStartShowsATip)
{
    storeSchool();
    LoginStore::setHasLogin(false);
    startApp();
    ASSERT_TRUE(AppSettings::setUrlOpener("/nonexistent/teacher-opener"));
    EXPECT_FALSE(UrlOpener::open("http://127.0.0.1/page"));
    AppSettings::setUrlOpener("");
    EXPECT_NE(tipText().find("/nonexistent/teacher-opener"), std::string::npos) << tipText();
}

// An opener that starts but has nothing to hand the address to (its exit status 3) is told
// once it has ended, as one that failed, not one that could not start; the run loop goes on
// meanwhile.
TEST_F(StartupTest, AnOpenerThatStartsButFailsSaysItFailedWithItsStatus)
{
    storeSchool();
    LoginStore::setHasLogin(false);
    startApp();
    TempFolder folder;
    const std::string opener = folder / "failing-opener";
    {
        std::ofstream file(opener);
        file << "#!/bin/sh\nexit 3\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ASSERT_TRUE(AppSettings::setUrlOpener(opener));
    EXPECT_TRUE(UrlOpener::open("http://127.0.0.1/page")) << "it started";
    AppSettings::setUrlOpener("");
    ASSERT_TRUE(pumpUntil([&] { return tipText().find(opener) != std::string::npos; })) << tipText();
    EXPECT_EQ(tipText(), "无法打开: " + opener + "运行失败 (exit status 3)");
}

// A refresh that fails or answers another status keeps the stored record.
void StartupTest::checkRecordKept()
{
    startApp();
    ASSERT_TRUE(waitForRequestsTo(kRefresh, 1));
    pumpFor(200);
    EXPECT_EQ(LoginStore::ownRecord()["nickName"].toText(), "张老师");
    EXPECT_EQ(LoginStore::userId().toText(), kUserId);
}

TEST_F(StartupTest, ARefreshWithAnotherStatusKeepsTheStoredRecord)
{
    signIn();
    reply(kRefresh, Value::dict({{"STATUS", 1}, {"result", Value::dict({{"id", "other"}})}}));
    checkRecordKept();
}

TEST_F(StartupTest, AFailedRefreshKeepsTheStoredRecord)
{
    signIn();
    replyStatus(kRefresh, 500);
    checkRecordKept();
}

TEST_F(StartupTest, PositionsFromEitherSourceAreStoredAsDecimalTexts)
{
    signIn();
    startApp();
    EXPECT_FALSE(UserDefaults::standard().has("latitude"));
    LocationService::shared().setPosition({30.5, -73.98513});
    RunLoop::main().runPending();
    EXPECT_EQ(LoginStore::latitude(), "30.500000");
    EXPECT_EQ(LoginStore::longitude(), "-73.985130");
    EXPECT_TRUE(app().locationManager()->isUpdating());
    EXPECT_TRUE(app().mapView()->showsUserLocation());
    EXPECT_EQ(app().mapView()->superview(), nullptr);
}

TEST_F(StartupTest, BackgroundRegistersTheKeepAliveAndTheForegroundClearsIt)
{
    signIn();
    startApp();
    Application& application = Application::shared();
    EXPECT_FALSE(application.hasKeepAliveHandler());
    application.enterBackground();
    EXPECT_TRUE(application.hasKeepAliveHandler());
    application.enterForeground();
    EXPECT_FALSE(application.hasKeepAliveHandler());
}

TEST_F(StartupTest, ActivationOfATeacherSendsNoRequest)
{
    signIn(true);
    startApp();
    ASSERT_TRUE(waitForRequestsTo(kRefresh, 1));
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    pumpFor(200);
    // The timetable's own day requests aside.
    for (const auto& path : requestPaths())
        EXPECT_TRUE(path == kRefresh || path == kPoll || path == "app/course/get_teacher_course_sched.action") << path;
}

// What a damaged data folder holds where the user defaults belong: never read whole, never
// waited on, set aside as a damaged file is; the client starts as with none (no login).
class DamagedDefaultsTest : public StartupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedDefaultsTest, AreSetAsideUnreadAndTheClientStartsAsWithNone)
{
    signIn();
    const std::string path = UserDefaults::standard().path();
    const std::optional<std::string> whole = FileIo::read(path);
    ASSERT_TRUE(whole.has_value());
    std::optional<HostileCacheEntry> entry;
    for (HostileCacheEntry& each : hostileDataFolderEntries(UserDefaults::kMaxFileBytes, *whole, ' '))
        if (std::string(each.what) == GetParam()) entry = std::move(each);
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(entry->make(path));

    // Read as a start reads it, on a thread of its own so that a read that waits fails the test.
    startPeakAfresh();
    const long before = processResidentBytes();
    auto reading = std::async(std::launch::async, [] { UserDefaults::standard().reload(); });
    if (reading.wait_for(hangGuard()) != std::future_status::ready) {
        ADD_FAILURE() << "the read waits";
        ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));   // a FIFO's reader goes on
    }
    reading.get();
    if (kMemoryBoundsChecked) {
        EXPECT_LE(processPeakBytes() - before, static_cast<long>(UserDefaults::kMaxFileBytes));
    }
    EXPECT_FALSE(LoginStore::hasLogin());
    EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".damaged")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    startApp();
    ASSERT_NE(rootStack(), nullptr);
    EXPECT_EQ(rootStack()->firstViewController()->className(), "ChooseRulerBoard");
    // Written anew, the user's alone.
    LoginStore::setHasLogin(true);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    UserDefaults::standard().reload();
    EXPECT_TRUE(LoginStore::hasLogin());
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedDefaultsTest,
                         ::testing::Values("a sparse file of 64 GB", "a good file a byte past its ceiling",
                                           "a link to /dev/zero", "a FIFO", "a folder"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
