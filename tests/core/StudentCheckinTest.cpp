/*
 * Drives the student's automatic check-in through the main board against the simulated school
 * server. The day's sign list is either fetched or read from the key-file cache, and setTask
 * schedules calls at each window's moments. Each call posts a check-in, and an accepted reply
 * marks its item finished in both the list and the cache. The fixture fixes the wall clock at
 * 10:00 on kToday, signs in a student on a phone with a carrier and a Wi-Fi BSSID, and counts
 * kCheckinSuccess notices. Time moves only through advance, so expectCheckinsAtMinutes can check
 * each call to the second. Cached reads run off the loop through OffLoopJson, whose hold lets
 * tests catch a read midway.
 */
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "core/shell/AppDelegate.h"
#include "core/DateFormat.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/shell/StudentCheckin.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/OffLoopJson.h"
#include "platform/net/TransferLimits.h"
#include "platform/base/Log.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/WifiInfo.h"

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// The sign list path is where the day's windows are fetched; kCheckin is where each check-in is
// posted.
constexpr const char* kSignList = StudentCheckin::kSignListPath;
constexpr const char* kCheckin = StudentCheckin::kCheckinPath;
// Days in the yyyyMMdd form that item and moment use; kYesterday gives a cached list that belongs
// to another day.
constexpr const char* kToday = "20261213";
constexpr const char* kYesterday = "20261212";

// A student signed in on a phone with a SIM card, on a Wi-Fi network, at 10:00 on a fixed day.
// The screen's own views are never built: the check-in needs none.
class StudentCheckinTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        // false keeps the teacher role off; TheTeacherRoleSendsNothing turns it on to show that
        // nothing is sent then.
        signIn(false);
        DeviceInfo::setModelName("iPhone");
        // A carrier name and a non-empty network code together with the iPhone model are what the
        // skip test breaks one at a time.
        DeviceInfo::setSubscriberCarrier(Carrier{"中国移动", "00"});
        WifiInfo::setBssid("a4:5e:60:e8:1c:ff");
        // 10:00 is the now against which windows count as open, ahead or past.
        RunLoop::main().setWallTime(moment(std::string(kToday) + " 10:00"));
        // The observer is keyed by this, which TearDown uses to remove it.
        NoticeCenter::shared().addObserver(this, StudentCheckin::kCheckinSuccess, [this](const auto&) { ++successes; });
    }
    void TearDown() override
    {
        // Lifting the hold and waiting for every off-loop read lets a held cached read finish
        // here, so it cannot land in the next test.
        OffLoopJson::holdForTest(false);
        (void)pumpUntil([] { return OffLoopJson::underWay() == 0; });
        // Removed before the harness is torn down, so no notice reaches a lambda that captured a
        // dead fixture.
        NoticeCenter::shared().removeObserver(this);
        AppHarness::TearDown();
    }
    // Alerts need a window even though the application is not started.
    void boot() override { ScreenHarness::boot(); }

    static double moment(const std::string& text)
    {
        // Turns text such as 20261213 10:00 into the number setWallTime takes, in the unit
        // kLaunchWait is subtracted in.
        return static_cast<double>(*DateFormat("yyyyMMdd HH:mm").parse(text));
    }
    // An item of the day list, its times given as "HH:mm" of a day.
    static Value item(const std::string& id, const std::string& begin, const std::string& end,
                      const std::string& day = kToday)
    {
        // Every item has the same course name; only the id and the window times differ, which is
        // what scheduling and the finish mark depend on.
        return Value::dict({{"id", id}, {"courseName", "高等数学"}, {"signBeginTime", day + " " + begin},
                            {"signEndTime", day + " " + end}});
    }

    MainBoard& board() const { return *MainBoard::sharedInstance(); }
    StudentCheckin& checkin() const { return board().checkin(); }

    void setList(std::initializer_list<Value> items)
    {
        // Starts from a new array, so nothing from an earlier list remains.
        checkin().arraySignList = Value::array();
        for (const Value& i : items) checkin().arraySignList.append(i);
    }
    void cacheList(const Value& list)
    {
        // Stores the list as serialized JSON under the same key StudentCheckin reads, as an
        // earlier run would leave it.
        KeyFileCache::shared().set(StudentCheckin::cacheKey(), JsonCodec::serialize(list));
    }
    Value cachedList() const
    {
        // Read with the JSON reply byte limit; no entry gives a null Value.
        auto text = KeyFileCache::shared().get(StudentCheckin::cacheKey(), platform::TransferLimits::kJsonReplyBytes);
        return text ? JsonCodec::parse(*text) : Value();
    }
    void replyCheckin(bool accepted, SimScript script = SimScript())
    {
        // Only the action and reply are set, so a caller's script keeps its other settings, such
        // as a stall.
        script.action = SimScript::Action::Reply;
        // STATUS 0 with stuSignStatus carrying accepted is the reply shape whose true value
        // finishes the item and posts the success notice.
        script.reply = SimReply::json(JsonCodec::serialize(
            Value::dict({{"STATUS", 0}, {"result", Value::dict({{"stuSignStatus", accepted}})}})));
        sim().http().script(kCheckin, script);
    }

    size_t checkins() { return requestsTo(kCheckin).size(); }
    // A cached read was started and now waits, its file read, until the hold is lifted.
    [[nodiscard]] bool readHeld() { return pumpUntil([] { return OffLoopJson::heldForTest() == 1; }); }
    // The n-th check-in arrived and its (accepted) reply was handled.
    [[nodiscard]] bool checkedIn(int n)
    {
        // Both the request count and the success notices must reach n, so a check-in sent but not
        // yet handled does not count.
        return pumpUntil([&] { return checkins() >= size_t(n) && successes >= n; });
    }
    // Check-ins at these minutes from now, one each, and none in between or after.
    void expectCheckinsAtMinutes(const std::vector<int>& minutes)
    {
        // Counts from check-ins already made, so callers may have sent some before.
        int sent = static_cast<int>(checkins());
        double at = 0;
        for (int minute : minutes) {
            SCOPED_TRACE("minute " + std::to_string(minute));
            // Moves to one second before the minute; at holds the seconds already moved, so
            // minutes {30, 35, 40} advance 1799, 1, 299, 1, 299, 1.
            advance(minute * 60.0 - 1 - at);
            pumpFor(30);
            // One second early, nothing new may have gone out.
            EXPECT_EQ(checkins(), size_t(sent));
            advance(1);
            // At the minute itself the next check-in must be sent and accepted.
            ASSERT_TRUE(checkedIn(++sent));
            at = minute * 60.0;
        }
        // An hour past the last minute, no further check-in may have been sent.
        advance(3600);
        pumpFor(50);
        EXPECT_EQ(checkins(), size_t(sent));
    }
    // One check-in of the item, as the server received it.
    schoolsim::SimRequest sendOne()
    {
        size_t before = checkins();
        // autoCheckin of item 5 bypasses the list and the scheduling, so the field tests see one
        // request per call.
        board().autoCheckin(item("5", "09:50", "10:20"));
        EXPECT_TRUE(waitForRequestsTo(kCheckin, before + 1));
        // The newest recorded request is this call's, since it waited for the count to grow by
        // one.
        return requestsTo(kCheckin).back();
    }

    // Count of kCheckinSuccess notices since SetUp.
    int successes = 0;
};

TEST_F(StudentCheckinTest, AnOpenWindowChecksInNowAndAtItsEnd)
{
    setList({item("5", "09:50", "10:20")});
    board().setTask();
    ASSERT_TRUE(checkedIn(1));
    auto request = requestsTo(kCheckin).front();
    // Field order of a check-in: the id, router info, longitude, latitude, then the item's id as
    // courseSchedId.
    EXPECT_EQ(request.fieldNames(),
              (std::vector<std::string>{"id", "routerInfo", "longitude", "latitude", "courseSchedId"}));
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.field("courseSchedId"), "5");
    EXPECT_EQ(request.header("sessionId"), kSessionId);
    // The window 09:50 to 10:20 is open at 10:00, so one check-in goes now and one at its end, 20
    // minutes on.
    expectCheckinsAtMinutes({20});
}

TEST_F(StudentCheckinTest, AWindowAheadChecksInAtItsBeginMiddleAndEnd)
{
    setList({item("6", "10:30", "10:40")});
    board().setTask();
    pumpFor(30);
    // 10:30 to 10:40 lies ahead, so nothing goes at once; calls follow at its begin, middle and
    // end.
    EXPECT_EQ(checkins(), 0u);
    expectCheckinsAtMinutes({30, 35, 40});
}

TEST_F(StudentCheckinTest, SchedulingAgainReplacesTheCallsOfAnEqualWindow)
{
    setList({item("6", "10:30", "10:40")});
    board().setTask();
    // The list as read back from the cache: other objects, the same content.
    checkin().arraySignList = cachedList();
    board().setTask();
    // Still one check-in per moment: the second setTask's calls replace the first's because the
    // windows have equal content, though the Value objects differ.
    expectCheckinsAtMinutes({30, 35, 40});
}

// The launch asks for the day twice (the main screen's views, the activation); a window ahead
// still gets one call at each of its moments.
TEST_F(StudentCheckinTest, ALaunchSchedulesAWindowAheadOnce)
{
    // The launch moves the run loop clock by kLaunchWait, so starting that much before 10:00 ends
    // the launch at 10:00.
    RunLoop::main().setWallTime(moment(std::string(kToday) + " 10:00") - AppDelegate::kLaunchWait);
    cacheList(Value::array({item("6", "10:30", "10:40")}));
    startApp();
    pumpFor(50);
    // Today's cached list is used, so the day is not fetched.
    EXPECT_EQ(requestsTo(kSignList).size(), 0u);
    expectCheckinsAtMinutes({30, 35, 40});
}

TEST_F(StudentCheckinTest, APastWindowIsFinishedAndSendsNothing)
{
    setList({item("7", "08:00", "08:20"), item("8", "10:30", "10:40")});
    board().setTask();
    pumpFor(30);
    EXPECT_EQ(checkins(), 0u);
    Value cached = cachedList();
    // Item 7 ended at 08:20, before 10:00, so it is marked finish in the cache without a call;
    // item 8 ahead stays unmarked and keeps its other fields.
    EXPECT_TRUE(cached[size_t{0}]["finish"].toBool());
    EXPECT_FALSE(cached[size_t{1}].has("finish"));
    EXPECT_EQ(cached[size_t{1}]["courseName"].toText(), "高等数学");
}

TEST_F(StudentCheckinTest, AnAcceptedCheckinFinishesItsItemAndLaterRunsSkipIt)
{
    setList({item("5", "09:50", "10:20")});
    board().setTask();
    ASSERT_TRUE(checkedIn(1));
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(cachedList()[size_t{0}]["finish"].toBool());

    // Reading the list back from the cache brings the finish mark, so scheduling again sends no
    // second check-in for item 5.
    checkin().arraySignList = cachedList();
    board().setTask();
    pumpFor(50);
    EXPECT_EQ(checkins(), 1u);
}

TEST_F(StudentCheckinTest, ARefusedCheckinLeavesTheItemOpenAndPostsNothing)
{
    // stuSignStatus false is a refusal from a server that did answer.
    replyCheckin(false);
    setList({item("5", "09:50", "10:20")});
    board().setTask();
    ASSERT_TRUE(waitForRequestsTo(kCheckin, 1));
    pumpFor(100);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(cachedList()[size_t{0}]["finish"].toBool());
    // No success notice, no finish mark and no alert: a refusal is not handled as a failed
    // transfer.
    EXPECT_EQ(shownAlert(), nullptr);
}

// Two check-ins in flight, both accepted: each reply marks the item of its own request, so the
// first item is finished too (not only the item of the request sent last).
TEST_F(StudentCheckinTest, AReplyMarksTheItemOfItsOwnRequest)
{
    Value first = item("5", "09:50", "10:20");
    Value second = item("6", "09:55", "10:25");
    setList({first, second});
    SimScript stalled;
    // Every check-in reply stalls until released, so both requests are in flight together.
    stalled.stallFirst().always();
    replyCheckin(true, stalled);

    board().autoCheckin(first);
    board().autoCheckin(second);
    ASSERT_TRUE(waitForRequestsTo(kCheckin, 2));
    // By now dictSel holds the second item, so a reply that marked dictSel would miss the first.
    EXPECT_TRUE(checkin().dictSel.sameObject(second));
    EXPECT_FALSE(first.has("finish"));
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return successes == 2; }));

    // setList appended these same objects, so the marks the replies made show through first and
    // second.
    EXPECT_TRUE(first["finish"].toBool());
    EXPECT_TRUE(second["finish"].toBool());
    Value cached = cachedList();
    EXPECT_TRUE(cached[size_t{0}]["finish"].toBool());
    EXPECT_TRUE(cached[size_t{1}]["finish"].toBool());
}

TEST_F(StudentCheckinTest, TodaysCachedListIsUsedAndAnotherDaysIsFetchedAgain)
{
    struct Case {
        const char* name;
        Value cached;
        bool fetches;
    };
    // Only a list whose items fall on kToday is used; another day's list, an empty one, text that
    // is not JSON and a begin time too short to hold a day each lead to a fetch.
    const Case cases[] = {
        {"today's", Value::array({item("5", "09:50", "10:20")}), false},
        {"yesterday's", Value::array({item("5", "09:50", "10:20", kYesterday)}), true},
        {"empty", Value::array(), true},
        {"unreadable", Value("{not json"), true},
        {"a day too short", Value::array({Value::dict({{"id", "5"}, {"signBeginTime", "2026"}})}), true},
    };
    // The replies change nothing, so that a late one cannot touch the next case's cache.
    sim().http().script(kSignList, SimScript::replyWith(SimReply::json(R"({"STATUS":2})")).always());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().http().clearRequests();
        // Text is stored as it stands, so the unparsable entry reaches the cache without passing
        // through serialization.
        if (c.cached.isText())
            KeyFileCache::shared().set(StudentCheckin::cacheKey(), c.cached.toText());
        else
            cacheList(c.cached);
        board().getSignTime();
        if (c.fetches) {
            ASSERT_TRUE(waitForRequestsTo(kSignList, 1));
            auto request = requestsTo(kSignList).front();
            // The sign list request carries the id, router info and position, but no
            // courseSchedId.
            EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"id", "routerInfo", "longitude", "latitude"}));
            EXPECT_EQ(request.header("sessionId"), kSessionId);
        } else {
            // A used cache goes straight to scheduling, and item 5's open window checks in.
            ASSERT_TRUE(waitForRequestsTo(kCheckin, 1));
            pumpFor(30);
            EXPECT_EQ(requestsTo(kSignList).size(), 0u);
        }
        // Lets this case's late work settle before the next case rewrites the cache.
        pumpFor(50);
    }
}

// A cached list of megabytes is read and parsed while the run loop goes on: its timers fire,
// and the list is taken up once the read is back.
TEST_F(StudentCheckinTest, ALargeCachedListIsReadWhileTheLoopTurns)
{
    // Three megabytes in the remark of item 7, a past window, make the cached text large while
    // leaving item 6 as the one scheduled.
    constexpr size_t kRemarkBytes = 3 * 1024 * 1024;
    Value list = Value::array({item("6", "10:30", "10:40"), item("7", "08:00", "08:20")});
    list[size_t{1}].set("remark", std::string(kRemarkBytes, 'x'));
    cacheList(list);
    OffLoopJson::holdForTest(true);
    board().getSignTime();
    // Right after getSignTime the list is still empty, since the read runs off the loop.
    ASSERT_EQ(checkin().arraySignList.count(), 0u);
    ASSERT_TRUE(readHeld());

    int fired = 0;
    // A one-second timer that fires while the read is held shows the loop keeps turning.
    auto timer = Timer::schedule(seconds(1), false, nullptr, [&fired](Timer&) { ++fired; });
    advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(checkin().arraySignList.count(), 0u);

    OffLoopJson::holdForTest(false);
    ASSERT_TRUE(pumpUntil([&] { return checkin().arraySignList.count() == 2; }));
    EXPECT_EQ(checkin().arraySignList[size_t{1}]["remark"].toText().size(), kRemarkBytes);
    // Once the list is in, an autoCheckin call is pending for the board, and no fetch was made.
    EXPECT_TRUE(RunLoop::main().hasPendingPerform(&board(), StudentCheckin::kAutoCheckinCall));
    pumpFor(50);
    EXPECT_EQ(requestsTo(kSignList).size(), 0u);
}

// A cached read that returns after something newer replaced the list (the server's list, a
// sign-out) changes nothing: the open window it holds is not checked in.
TEST_F(StudentCheckinTest, ALateCachedReadLeavesWhatCameAfterIt)
{
    // fresh holds item 8; the case's listed id is 8 when the server's list wins, and empty when a
    // sign-out cleared the list.
    Value fresh = Value::array({item("8", "10:30", "10:40")});
    struct Case {
        const char* name;
        std::function<void()> newer;
        const char* listed;   // the first item's id afterwards, or "" for no list
    };
    const Case cases[] = {
        {"the server's list", [] { }, "8"},
        {"a sign-out", [this] { checkin().cancelAll(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().http().clearRequests();
        // Clearing the list and the cache makes the first getSignTime fetch.
        checkin().arraySignList = Value();
        KeyFileCache::shared().remove(StudentCheckin::cacheKey());
        // With nothing cached the day is asked for; its reply is held back.
        SimScript stalled = SimScript::replyWith(
            SimReply::json(JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"result", fresh}}))));
        // The fetch's reply is held at the server until released.
        stalled.stallFirst();
        sim().http().script(kSignList, stalled);
        board().getSignTime();
        ASSERT_TRUE(waitForRequestsTo(kSignList, 1));

        // Meanwhile today's list of an earlier run is read, and held.
        cacheList(Value::array({item("5", "09:50", "10:20")}));
        OffLoopJson::holdForTest(true);
        board().getSignTime();
        ASSERT_TRUE(readHeld());
        // Only the server's-list case releases the reply and waits for item 8 before the held read
        // ends; the sign-out case leaves the reply stalled and cancels instead.
        if (*c.listed) {
            sim().http().releaseStalls();
            ASSERT_TRUE(pumpUntil([&] { return checkin().arraySignList[size_t{0}]["id"].toText() == c.listed; }));
        }
        // The server's-list case has nothing more to do here; the sign-out case cancels
        // everything.
        c.newer();
        OffLoopJson::holdForTest(false);
        ASSERT_TRUE(pumpUntil([] { return OffLoopJson::underWay() == 0; }));
        pumpFor(50);

        // The late read of item 5 changed neither the list nor sent a check-in, though 09:50 to
        // 10:20 is open.
        EXPECT_EQ(checkin().arraySignList[size_t{0}]["id"].toText(), c.listed);
        EXPECT_EQ(checkins(), 0u);
        // One fetch only: the cached read did not ask again.
        EXPECT_EQ(requestsTo(kSignList).size(), 1u);
        // Releases the sign-out case's stalled reply so it is handled before the next case.
        sim().http().releaseStalls();
        pumpFor(50);
    }
}

TEST_F(StudentCheckinTest, TheDayListReplyIsCachedAndScheduled)
{
    // Item 5 is open, 6 lies ahead and 7 has passed.
    Value list = Value::array({item("5", "09:50", "10:20"), item("6", "10:30", "10:40"), item("7", "08:00", "08:20")});
    reply(kSignList, Value::dict({{"STATUS", 0}, {"result", list}}));
    board().getSignTime();
    ASSERT_TRUE(checkedIn(1));
    EXPECT_EQ(requestsTo(kCheckin).front().field("courseSchedId"), "5");
    Value cached = cachedList();
    ASSERT_EQ(cached.count(), 3u);
    EXPECT_EQ(cached[size_t{1}]["id"].toText(), "6");
    // The reply is cached in its order with item 7 marked finish; check-ins follow at 20 minutes
    // (end of 5), then 30, 35 and 40 for 6.
    EXPECT_TRUE(cached[size_t{2}]["finish"].toBool());
    expectCheckinsAtMinutes({20, 30, 35, 40});
}

TEST_F(StudentCheckinTest, AFailingStatusKeepsTheListAndAFailedTransferAlerts)
{
    // Yesterday's cache forces a fetch whose STATUS 1 reply shows no tip or alert and leaves the
    // cached list in place.
    cacheList(Value::array({item("5", "09:50", "10:20", kYesterday)}));
    reply(kSignList, Value::dict({{"STATUS", 1}, {"ERRMSG", "出错"}, {"result", Value::array()}}));
    board().getSignTime();
    ASSERT_TRUE(waitForRequestsTo(kSignList, 1));
    pumpFor(100);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(cachedList()[size_t{0}]["id"].toText(), "5");

    // A 502 on the check-in is a failed transfer, which raises an alert with one button.
    replyStatus(kCheckin, 502);
    board().autoCheckin(item("5", "09:50", "10:20"));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
}

TEST_F(StudentCheckinTest, TheTeacherRoleSendsNothing)
{
    // With the teacher role set, neither getSignTime, setTask nor a direct autoCheckin sends
    // anything, even an hour on.
    LoginStore::setTeacher(true);
    cacheList(Value::array({item("5", "09:50", "10:20"), item("6", "10:30", "10:40")}));
    board().getSignTime();
    setList({item("5", "09:50", "10:20"), item("6", "10:30", "10:40")});
    board().setTask();
    board().autoCheckin(item("5", "09:50", "10:20"));
    advance(3600);
    pumpFor(100);
    EXPECT_EQ(requestsTo(kSignList).size(), 0u);
    EXPECT_EQ(checkins(), 0u);
}

TEST_F(StudentCheckinTest, NoLoginOrNoSchoolFetchesNothing)
{
    LoginStore::setHasLogin(false);
    board().getSignTime();
    LoginStore::setHasLogin(true);
    // The school has an id but no schoolServiceURL, which is as good as none here.
    LoginStore::setSchool(Value::dict({{"schoolId", 1}}));
    board().getSignTime();
    pumpFor(100);
    EXPECT_EQ(requestsTo(kSignList).size(), 0u);
}

TEST_F(StudentCheckinTest, APhoneWithoutSimCardOrAnotherDeviceSkipsTheCheckin)
{
    struct Case {
        const char* name;
        const char* model;
        std::optional<Carrier> carrier;
    };
    // Each case breaks one condition of the fixture's device, and every one must skip: no carrier,
    // a missing or empty network code, an empty carrier name, or a model other than iPhone.
    const Case cases[] = {
        {"no SIM card", "iPhone", std::nullopt},
        {"no network code", "iPhone", Carrier{"中国移动", std::nullopt}},
        {"empty network code", "iPhone", Carrier{"中国移动", ""}},
        {"no carrier name", "iPhone", Carrier{"", "00"}},
        {"not a phone", "Desktop", Carrier{"中国移动", "00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceInfo::setModelName(c.model);
        DeviceInfo::setSubscriberCarrier(c.carrier);
        board().autoCheckin(item("5", "09:50", "10:20"));
    }
    pumpFor(100);
    EXPECT_EQ(checkins(), 0u);
}

TEST_F(StudentCheckinTest, PositionsBelowTwoOrMissingSendTheDefaults)
{
    struct Case {
        const char* key;
        Value stored;
        const char* sent;
    };
    // A stored value below 2, including a negative one, and an empty or missing value send the
    // default; 2.000000 itself is sent as stored.
    const Case cases[] = {
        {"latitude", "0.000000", "39.99942"},
        {"latitude", "30.500000", "30.500000"},
        {"latitude", "", "39.99942"},
        {"latitude", Value(), "39.99942"},
        {"longitude", "-73.985130", "116.338022"},
        {"longitude", "1.500000", "116.338022"},
        {"longitude", "2.000000", "2.000000"},
        {"longitude", "116.400000", "116.400000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.description());
        // Only this case's key is set; the other keeps an earlier case's value, which does not
        // matter since only c.key's field is checked.
        UserDefaults::standard().set(c.key, c.stored);
        EXPECT_EQ(sendOne().field(c.key), c.sent);
    }
}

TEST_F(StudentCheckinTest, RouterInfoIsTheBssidWithEveryGroupTwoDigits)
{
    struct Case {
        const char* name;
        std::function<void()> network;
        const char* sent;
    };
    // Single-digit groups get a leading zero and letter case is kept; with no interface a fixed
    // fallback is sent, and with no BSSID an empty field.
    const Case cases[] = {
        {"short groups", [] { WifiInfo::setBssid("0:b0:c6:1c:fb:9"); }, "00:b0:c6:1c:fb:09"},
        {"full groups", [] { WifiInfo::setBssid("A4:5E:60:E8:1C:FF"); }, "A4:5E:60:E8:1C:FF"},
        {"no interface", [] { WifiInfo::setNoInterface(); }, "00:B0:C6:1C:FB:19"},
        {"no BSSID", [] { WifiInfo::setNoBssid(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.network();
        EXPECT_EQ(sendOne().field("routerInfo"), c.sent);
    }
}

TEST_F(StudentCheckinTest, TheSessionIdNeverReachesTheDebugLog)
{
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    board().getSignTime();
    board().autoCheckin(item("5", "09:50", "10:20"));
    // Both requests are awaited while stderr is captured; the result is asserted only after
    // logging is turned off again.
    bool sent = waitForRequestsTo(kCheckin, 1) && waitForRequestsTo(kSignList, 1);
    std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);
    ASSERT_TRUE(sent);
    EXPECT_NE(log.find(kCheckin), std::string::npos);
    // The check-in path shows the log was written at all, so the session's absence means it was
    // kept out.
    EXPECT_EQ(log.find(kSessionId), std::string::npos) << log;
}

}  // namespace
