// teacher-client killed outright (SIGKILL) at points of a first use: what it wrote to its data
// folder reads back whole, the user defaults and each SQLite store.
#include "support/ChildProcess.h"

#include "BuildPaths.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/TempFolder.h"
#include "platform/base/Value.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

using namespace platform;

namespace {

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
    {"AtTheFirstMessagePoll", "app/common/get_all_msg.action", 1},
};

class KilledFirstUseTest : public ::testing::TestWithParam<KillPoint> {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.start()); }

    bool waitForRequests(const std::string& path, size_t count, ChildProcess& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (sim_.http().requestsTo(path).size() < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Stop waiting when the program has ended on its own.
            if (client.waitForEnd(std::chrono::milliseconds(50))) return false;
        }
        return true;
    }

    schoolsim::SchoolSim sim_;
    TempFolder folder_;
};

TEST_P(KilledFirstUseTest, LeavesItsFilesWhole)
{
    const KillPoint& point = GetParam();
    const std::string data = folder_.path() + "/data";
    ChildProcess client({TEACHER_CLIENT_PATH, "--headless", "--script", TEACHER_SOURCE_DIR "/scripts/first-use.script",
                         "--snapshots", folder_.path() + "/shots", "--data-dir", data, "--platform-host",
                         sim_.baseUrl()});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(waitForRequests(point.path, point.count, client)) << client.output();
    client.signal(SIGKILL);
    const std::optional<int> status = client.waitForEnd();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << client.output();

    const std::optional<std::string> defaults = FileIo::read(data + "/Library/Preferences/UserDefaults.json");
    ASSERT_TRUE(defaults.has_value());
    const Value stored = JsonCodec::parse(*defaults);
    EXPECT_EQ(stored["format"].toInt(), 1) << *defaults;
    // The school was chosen before the verification went out.
    EXPECT_TRUE(stored["values"]["school"].isArray()) << *defaults;

    size_t stores = 0;
    for (const auto& file : std::filesystem::directory_iterator(data + "/Documents")) {
        if (file.path().extension() != ".sqlite") continue;
        ++stores;
        SqliteDatabase db;
        ASSERT_TRUE(db.open(file.path().string())) << file.path();
        SqliteStatement check = db.prepare("PRAGMA integrity_check");
        ASSERT_EQ(check.step(), SqliteStatement::Step::Row) << file.path() << ": " << db.lastError();
        EXPECT_EQ(check.columnText(0), "ok") << file.path();
    }
    if (std::string(point.path) == "app/common/get_all_msg.action") {
        EXPECT_GT(stores, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(FirstUse, KilledFirstUseTest, ::testing::ValuesIn(kKillPoints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
