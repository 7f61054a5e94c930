#pragma once

#include "sweep/DataFolderSnapshot.h"
#include "sweep/FaultyReplies.h"
#include "sweep/SweepCoverage.h"
#include "sweep/SweepRow.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CurlTransport.h"
#include "platform/ui/HudToast.h"

#include <chrono>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

// The fault sweep on an area's harness. `Self` is the area's fixture (it makes public the
// helpers its rows use), `Area` the harness it stands on (AppHarness or an area's own).
//
// Each row is one test; inside it every fault runs on a fresh start (a new data folder, a new
// simulator, a new process state):
//   reach, script the fault (the first request held at the simulator), trigger, wait for the
//   request, snapshot the data folder, let the fault happen, wait until it was handled (for a
//   stall: move the clock a second at a time until the time-out ended the request), check
//   what the screen shows and that nothing was stored (but for the replies that read as a
//   success), then move the clock past every time-out
//   and check that nothing is left waiting: no request to the path, no more one-shot timers
//   than before, no loading tip.
template <class Self, class Area>
class SweepFixture : public Area, public ::testing::WithParamInterface<SweepRow<Self>> {
public:
    using Row = SweepRow<Self>;

    // The time the clock moves after a fault: past the longest request time-out (120 s).
    static constexpr double kSettleSeconds = 130;
    static constexpr int kMostStallSeconds = 400;
    // Guards against a hang only: a reply of megabyte texts, and the main screen's start it may
    // lead to, take seconds of honest work that a busy two-core machine stretches past the usual
    // guard.
    static constexpr std::chrono::milliseconds kReplyGuard{180000};

    void runRow()
    {
        const Row& row = this->GetParam();
        if (!row.notSentBecause.empty()) GTEST_SKIP() << "no screen sends " << row.path << ": " << row.notSentBecause;
        bool first = true;
        for (SweepFault fault : allSweepFaults()) {
            if (row.skip.count(fault)) continue;
            SCOPED_TRACE(row.screen + " " + row.path + ": " + sweepFaultName(fault));
            if (!first) {
                this->TearDown();
                this->SetUp();
            }
            first = false;
            runFault(row, fault);
            if (this->HasFatalFailure()) return;
        }
    }

    // The client's transfers to the path under way now.
    std::set<platform::CurlTransport::Id> transfersTo(const std::string& path)
    {
        const std::string base = simBase();
        std::set<platform::CurlTransport::Id> ids;
        for (const auto& transfer : platform::CurlTransport::shared().liveTransfers()) {
            if (transfer.url.compare(0, base.size(), base) != 0) continue;
            std::string_view rest = std::string_view(transfer.url).substr(base.size());
            if (schoolsim::SimHttpServer::normalizedPath(rest) == path) ids.insert(transfer.id);
        }
        return ids;
    }

    // Whether one of these transfers is still under way.
    bool anyLive(const std::set<platform::CurlTransport::Id>& ids, const std::string& path)
    {
        for (auto id : transfersTo(path))
            if (ids.count(id)) return true;
        return false;
    }

    std::string simBase() { return this->sim().baseUrl(); }

private:
    void runFault(const Row& row, SweepFault fault)
    {
        Self& self = static_cast<Self&>(*this);
        if (row.reach) row.reach(self);
        ASSERT_FALSE(this->HasFatalFailure()) << "the screen was not reached";
        scriptFault(row, fault);
        row.trigger(self);
        auto& http = this->sim().http();
        ASSERT_TRUE(this->pumpUntil([&] { return http.stalledCount(row.path) > 0; }))
            << "the screen sent no request to " << row.path;
        DataFolderSnapshot before(platform::AppPaths::dataDir());
        size_t oneShots = platform::RunLoop::main().pendingOneShotCount();
        std::set<platform::CurlTransport::Id> faulted = transfersTo(row.path);
        ASSERT_FALSE(faulted.empty()) << "the request to " << row.path << " is not the client's";

        if (fault == SweepFault::Stalled)
            waitForTimeOut(faulted, row.path, row.retriesOnTimeOut);
        else
            http.releaseStalls();
        ASSERT_TRUE(
            this->pumpUntil([&] { return !anyLive(faulted, row.path) && this->repliesHandled(); }, kReplyGuard))
            << "the request to " << row.path << " did not end";

        row.shows(self, fault).verify();
        // A reply that reads as a success may be stored; nothing else may be.
        if (!sweepFaultReadsAsSuccess(fault)) {
            auto changes = DataFolderSnapshot(platform::AppPaths::dataDir()).changesSince(before, row.mayChange);
            EXPECT_TRUE(changes.empty()) << "stored after the fault: " << testing::PrintToString(changes);
        }

        settle(faulted, row.path, oneShots);
    }

    // The first request held at the simulator (so the data folder is seen before any reply),
    // then the fault for it and every later request to the path.
    void scriptFault(const Row& row, SweepFault fault)
    {
        FaultyReplies replies(FaultyReplies::sampleReply(row.path, row.sample, simBase()));
        auto& http = this->sim().http();
        http.script(row.path, replies.script(fault).stallFirst());
        http.script(row.path, replies.script(fault).always());
    }

    // A second at a time, so that what the time-out shows is seen before later timers run.
    // A transfer that starts in the second one of them timed out is its retry, and counts as
    // the fault's, for as many retries as the row's request makes (a GET: two); a screen that
    // asks again later (a poll whose tick falls in that second) starts requests of its own.
    void waitForTimeOut(std::set<platform::CurlTransport::Id>& faulted, const std::string& path, int retries)
    {
        for (int second = 0; second < kMostStallSeconds && anyLive(faulted, path); ++second) {
            auto before = transfersTo(path);
            this->advance(1);
            auto after = transfersTo(path);
            bool oneEnded = std::any_of(before.begin(), before.end(),
                                        [&](auto id) { return faulted.count(id) && !after.count(id); });
            for (auto id : after)
                if (oneEnded && retries > 0 && !before.count(id)) {
                    faulted.insert(id);
                    --retries;
                }
        }
        EXPECT_FALSE(anyLive(faulted, path)) << "the stalled request to " << path << " never timed out";
    }

    void settle(const std::set<platform::CurlTransport::Id>& faulted, const std::string& path, size_t oneShotsBefore)
    {
        auto& http = this->sim().http();
        http.clearScripts();
        http.releaseStalls();
        this->advance(kSettleSeconds);
        EXPECT_TRUE(this->pumpUntil([&] { return this->repliesHandled(); }, kReplyGuard)) << "replies never handled";
        EXPECT_FALSE(anyLive(faulted, path)) << "the request to " << path << " is still under way";
        EXPECT_LE(platform::RunLoop::main().pendingOneShotCount(), oneShotsBefore)
            << "more delayed calls and one-shot timers are waiting than before the request";
        EXPECT_FALSE(platform::HudToast::shared().isShowing())
            << "the loading tip \"" << platform::HudToast::shared().text() << "\" is still up";
    }
};

// The test name of a row: its screen and path, letters and digits only.
struct SweepRowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        std::string name = info.param.screen + "_" + info.param.path;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

template <class Row>
bool declareSweepRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) SweepCoverage::declare({row.screen, row.path, row.notSentBecause});
    return true;
}

// One test per row of `rowsFunction()` (a function returning the area's rows), on `Fixture`.
#define SWEEP_ROWS(Fixture, rowsFunction)                                                                 \
    TEST_P(Fixture, Row) { this->runRow(); }                                                              \
    INSTANTIATE_TEST_SUITE_P(Sweep, Fixture, ::testing::ValuesIn(rowsFunction()), SweepRowName());        \
    [[maybe_unused]] static const bool Fixture##RowsDeclared = declareSweepRows(rowsFunction())
