// teacher-client killed outright (SIGKILL) during a first use, a poll filing 500 messages, a
// settings change and a picture download, then started again on the same data folder: it
// starts, and what it wrote reads back whole (the user defaults, both message stores, the
// caches). The random moments come from a fixed seed, so a failing run replays.
#include "crash/DataFolderCheck.h"
#include "support/ChildProcess.h"
#include "support/HangGuard.h"

#include "BuildPaths.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"

#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/TempFolder.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kSeed = 20261214;
// Runs of one scenario at a time: the program mostly waits, so a few share two cores well.
constexpr size_t kRunsAtOnce = 7;
constexpr const char* kPollPath = "app/common/get_all_msg.action";
const std::string kScripts = std::string(TEACHER_SOURCE_DIR) + "/tests/crash/";
// A run's pictures go beside its data folder, in "<data>-shots/": only the lines naming a
// picture hold this.
constexpr const char* kShotsSuffix = "-shots";
constexpr const char* kSnapshotLine = "-shots/";

// A moment to kill at: after the program has printed `count` lines holding `anchor`, and
// then `delay` more.
struct KillMoment {
    std::string anchor;
    int count = 1;
    std::chrono::milliseconds delay{0};

    std::string text() const
    {
        return std::to_string(delay.count()) + " ms after output line " + std::to_string(count) + " holding \"" +
               anchor + "\"";
    }
};

struct Scenario {
    const char* name;
    const char* script;   // under tests/crash/
    bool signedIn;        // starts from a signed-in data folder
    int runs;
    // Moments are drawn from these: the anchor's 1st to maxCount-th line, then 0 to maxDelay.
    const char* anchor;
    int maxCount;
    int maxDelayMs;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// 50 runs in all. A first use's writes follow its replies; the poll's filing follows its
// reply line; the settings' and the picture's follow the pictures their scripts take.
const Scenario kScenarios[] = {
    {"FirstUse", "sign-in.script", false, 14, "reply ", 8, 120},
    {"PollFiling500Messages", "poll.script", true, 12, "get_all_msg.action", 2, 100},
    {"SettingsChange", "settings.script", true, 12, kSnapshotLine, 2, 250},
    {"PictureDownload", "picture.script", true, 12, kSnapshotLine, 1, 150},
};

// A poll reply of 500 chat messages from 25 colleagues.
std::string pollReplyOf500()
{
    Value items = Value::array();
    for (int n = 1; n <= 500; ++n) {
        const std::string sender = std::to_string(5000 + n % 25);
        items.append(Value::dict({{"id", "crash-" + std::to_string(n)},
                                  {"msgType", 1},
                                  {"contentType", 1},
                                  {"content", "第" + std::to_string(n) + "条消息，明天上午的课照常进行[微笑]"},
                                  {"sendUserId", sender},
                                  {"sendUserName", "老师" + sender},
                                  {"sendUserPic", ""},
                                  {"sendDate", "20261214 08:" + std::to_string(10 + n % 50) + ":00"}}));
    }
    return JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRMSG", ""}, {"result", items}}));
}

// The end of a program's output, enough to see where it was.
std::string tailOf(const std::string& output)
{
    constexpr size_t kTail = 4000;
    return output.size() <= kTail ? output : "..." + output.substr(output.size() - kTail);
}

// A script that keeps the program up once its steps are done: a kill may come after them.
std::string keptUp(const std::string& script, const std::string& folder)
{
    const std::string path = folder + "/" + script;
    FileIo::writeAtomically(path, FileIo::read(kScripts + script).value_or("") + "\nwait 120\n", false);
    return path;
}

class CrashSafety : public ::testing::Test {
protected:
    explicit CrashSafety(bool sampleMessages = false) : sim_(simOptions(sampleMessages)) {}

    static schoolsim::SchoolSimOptions simOptions(bool sampleMessages)
    {
        schoolsim::SchoolSimOptions options;
        options.sampleMessages = sampleMessages;
        return options;
    }

    void SetUp() override { ASSERT_TRUE(sim_.start()); }

    std::unique_ptr<ChildProcess> startClient(const std::string& script, const std::string& data,
                                              const std::string& shots)
    {
        // The moments are lines of the debug log.
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/env", "TEACHER_LOG=1", TEACHER_CLIENT_PATH, "--headless", "--script", script, "--snapshots", shots, "--data-dir", data,
            "--platform-host", sim_.baseUrl()});
    }

    // Signs in on a fresh folder and ends the program once its first poll was filed.
    bool prepareSignedIn(const std::string& data, std::string& output)
    {
        auto client = startClient(keptUp("sign-in.script", folder_.path()), data, folder_.path() + "/shots");
        const bool polled = client->waitForLine("reply " + sim_.baseUrl() + kPollPath, hangGuard(std::chrono::seconds(90)));
        client->signal(SIGTERM);
        const std::optional<int> status = client->waitForEnd();
        output = client->output();
        return polled && status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // The whole bodies of the files the simulator served so far.
    std::vector<std::string> servedBodies()
    {
        std::vector<std::string> bodies;
        for (const schoolsim::SimRequest& request : sim_.http().requests()) {
            if (request.path.rfind("files/", 0) != 0) continue;
            const std::string rest = request.path.substr(6);
            for (const std::string& folder : {std::string(SCHOOL_SIM_DATA_DIR) + "/files/", std::string(SCHOOL_SIM_GENERATED_DIR) + "/"})
                if (auto bytes = FileIo::read(folder + rest)) bodies.push_back(std::move(*bytes));
        }
        return bodies;
    }

    // Kills the program once `reached` says the moment came, starts it again on the same
    // folder and checks it; the faults found, with the program's output when there are some.
    std::vector<std::string> killAndRestart(const std::string& script, const std::string& data, bool signedIn,
                                            const std::function<bool(ChildProcess&)>& reached)
    {
        std::vector<std::string> faults;
        const std::string shots = data + kShotsSuffix;
        auto client = startClient(script, data, shots);
        if (!client->started() || !reached(*client)) {
            client->signal(SIGKILL);
            (void)client->waitForEnd();
            return {"the moment never came; output:\n" + tailOf(client->output())};
        }
        client->signal(SIGKILL);
        const std::optional<int> killed = client->waitForEnd();
        if (!killed || !WIFSIGNALED(*killed) || WTERMSIG(*killed) != SIGKILL)
            return {"the program was not killed but ended on its own; output:\n" + tailOf(client->output())};

        DataFolderCheck check(data);
        if (signedIn) check.expectSignedIn();
        check.servedBodies(servedBodies());
        for (const std::string& fault : check.faults(false)) faults.push_back("after the kill: " + fault);

        auto again = startClient(kScripts + "restart.script", data, shots);
        const std::optional<int> status = again->waitForEnd(hangGuard(std::chrono::seconds(60)));
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            faults.push_back("it does not start again; output:\n" + tailOf(again->output()));
        check.servedBodies(servedBodies());
        for (const std::string& fault : check.faults(true)) faults.push_back("after the restart: " + fault);
        return faults;
    }

    schoolsim::SchoolSim sim_;
    TempFolder folder_;
};

class KilledAtRandomMoments : public CrashSafety, public ::testing::WithParamInterface<Scenario> {
protected:
    static unsigned scenarioIndex(const Scenario& scenario)
    {
        unsigned index = 0;
        while (std::string(kScenarios[index].name) != scenario.name) ++index;
        return index;
    }

    // The picture's chat is the sample colleague's, brought by the first poll.
    KilledAtRandomMoments() : CrashSafety(std::string(GetParam().name) == "PictureDownload") {}

    std::vector<KillMoment> drawMoments(const Scenario& scenario) const
    {
        std::mt19937 random(kSeed + scenarioIndex(scenario));
        std::uniform_int_distribution<int> count(1, scenario.maxCount);
        std::uniform_int_distribution<int> delay(0, scenario.maxDelayMs);
        std::vector<KillMoment> moments;
        for (int run = 0; run < scenario.runs; ++run) {
            const int drawnCount = count(random);
            moments.push_back({scenario.anchor, drawnCount, std::chrono::milliseconds(delay(random))});
        }
        return moments;
    }
};

TEST_P(KilledAtRandomMoments, StartsAgainWithItsDataWhole)
{
    const Scenario& scenario = GetParam();
    const std::string prepared = folder_.path() + "/signed-in";
    if (scenario.signedIn) {
        std::string output;
        ASSERT_TRUE(prepareSignedIn(prepared, output)) << tailOf(output);
    }
    if (std::string(scenario.name) == "PollFiling500Messages")
        sim_.http().script(kPollPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(pollReplyOf500())).always());
    const std::string script = keptUp(scenario.script, folder_.path());

    const std::vector<KillMoment> moments = drawMoments(scenario);
    std::vector<std::vector<std::string>> faults(moments.size());
    auto run = [&](size_t index) {
        const std::string data = folder_.path() + "/run-" + std::to_string(index);
        if (scenario.signedIn) fs::copy(prepared, data, fs::copy_options::recursive);
        const KillMoment& moment = moments[index];
        faults[index] = killAndRestart(script, data, scenario.signedIn, [&](ChildProcess& client) {
            for (int n = 0; n < moment.count; ++n)
                if (!client.waitForLine(moment.anchor, hangGuard(std::chrono::seconds(60)))) return false;
            client.readFor(moment.delay);
            return true;
        });
    };
    for (size_t first = 0; first < moments.size(); first += kRunsAtOnce) {
        std::vector<std::thread> batch;
        for (size_t index = first; index < std::min(moments.size(), first + kRunsAtOnce); ++index)
            batch.emplace_back(run, index);
        for (std::thread& thread : batch) thread.join();
    }

    for (size_t index = 0; index < moments.size(); ++index) {
        const std::string replay = std::string(scenario.name) + " run " + std::to_string(index) + " (seed " +
                                   std::to_string(kSeed) + "): killed " + moments[index].text();
        std::printf("%s\n", replay.c_str());
        for (const std::string& fault : faults[index]) ADD_FAILURE() << replay << ": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(CrashSafety, KilledAtRandomMoments, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

struct KillPoint {
    const char* name;
    const char* path;   // killed once the simulator has this many requests to the path
    size_t count;
};

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }

// The verification (the school stored), the sign-in (the person stored), the main screen's
// first message poll (the message stores being written).
const KillPoint kKillPoints[] = {
    {"AtTheVerification", "app/user/valid_user.action", 1},
    {"AtTheSignIn", "app/user/login.action", 1},
    {"AtTheFirstMessagePoll", kPollPath, 1},
};

class KilledFirstUse : public CrashSafety, public ::testing::WithParamInterface<KillPoint> {
protected:
    bool waitForRequests(const std::string& path, size_t count, ChildProcess& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + hangGuard(std::chrono::seconds(120));
        while (sim_.http().requestsTo(path).size() < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Stop waiting when the program has ended on its own.
            if (client.waitForEnd(std::chrono::milliseconds(50))) return false;
        }
        return true;
    }
};

TEST_P(KilledFirstUse, LeavesItsFilesWhole)
{
    const KillPoint& point = GetParam();
    const std::string data = folder_.path() + "/data";
    // At the poll the person is signed in: the sign-in and both stores must be there.
    const bool signedIn = std::string(point.path) == kPollPath;
    const std::vector<std::string> faults =
        killAndRestart(keptUp("sign-in.script", folder_.path()), data, signedIn,
                       [&](ChildProcess& client) { return waitForRequests(point.path, point.count, client); });
    for (const std::string& fault : faults) ADD_FAILURE() << fault;

    const Value stored = JsonCodec::parse(FileIo::read(data + "/Library/Preferences/UserDefaults.json").value_or(""));
    // The school was chosen before the verification went out.
    EXPECT_TRUE(stored["values"]["school"].isArray());
}

INSTANTIATE_TEST_SUITE_P(FirstUse, KilledFirstUse, ::testing::ValuesIn(kKillPoints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
