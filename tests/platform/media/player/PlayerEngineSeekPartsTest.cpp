// Seeks in restarted MPEG-TS lessons made early on, before the look across the file has told their
// parts, or without it: a lesson of four parts (12 + 5 + 9 + 14 s) and one of an hour in three
// (25 + 20 + 15 min), each part its own picture width and tone; over http from a server that
// refuses the look (the four parts: the share of an hour's bytes read in its first seconds places
// a time minutes away), from one that answers 400 ms late (and, the hour, one that answers at
// once), and from a file. Each seek, forward and back, while playing or paused, lands within 2 s of its
// target in the part that holds it (known by the pictures' width and the tone heard), the lesson
// plays on from there with sound, and no position shown lies past the duration shown or the
// lesson's real end. Over the late server the look across the hour waits for a bounded number of
// answers one after another. The hour with its look refused (over http: a file's parts are read at
// the open) lands by the share of its bytes within the estimate's own error, in the part its byte
// lies in, and plays on with sound, across a restart too; its estimated duration betters as it is read.
#include "SimHttpServer.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PartsLook.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

using namespace platform;
using namespace enginetest;

namespace seekparts {

constexpr const char* kFirstByte = "bytes=0-";

struct LessonPart {
    double from, to;
    int width;
    double tone;
};
constexpr LessonPart kFourParts[] = {{0, 12, 160, 440}, {12, 17, 192, 550}, {17, 26, 224, 660}, {26, 40, 256, 880}};
constexpr LessonPart kHourParts[] = {{0, 1500, 96, 440}, {1500, 2700, 112, 550}, {2700, 3600, 128, 660}};

struct Lesson {
    const char* name;
    std::span<const LessonPart> parts;
    // Seeks made playing, then paused.
    std::span<const double> playing, paused;
    double length() const { return parts.back().to; }
    std::string path() const { return std::string("files/media/") + name; }
    const LessonPart& partAt(double played) const
    {
        for (const LessonPart& part : parts)
            if (played < part.to) return part;
        return parts.back();
    }
};
constexpr double kFourPlaying[] = {30.0, 13.0, 5.0, 20.0};
constexpr double kFourPaused[] = {35.0, 15.0};
constexpr double kHourPlaying[] = {2900.0, 1000.0, 1600.0, 3400.0, 200.0};
constexpr double kHourPaused[] = {2000.0};
const Lesson kFour{"four-parts.ts", kFourParts, kFourPlaying, kFourPaused};
const Lesson kHour{"hour-parts.ts", kHourParts, kHourPlaying, kHourPaused};
// The hour with its look refused: its restarts are unknown, so a seek goes by the share of the
// file's bytes, its time estimated by the bytes a second read so far.
constexpr double kHourByShare[] = {2900.0, 1000.0, 1600.0, 1490.0};
const Lesson kHourUnlooked{"hour-parts.ts", kHourParts, kHourByShare, {}};

enum class Source { RefusedLook, LateServer, File, FastServer };
const char* nameOf(Source source)
{
    switch (source) {
    case Source::RefusedLook: return "RefusedLook";
    case Source::LateServer: return "LateServer";
    case Source::File: return "File";
    case Source::FastServer: return "FastServer";
    }
    return "";
}

struct Case {
    const Lesson* lesson;
    Source source;
};
std::string nameOf(const Case& given)
{
    return std::string(given.lesson->length() > 60 ? "Hour" : "") + nameOf(given.source);
}

class PlayerEngineSeekPartsTest : public PlayerEngineFixture, public ::testing::WithParamInterface<Case> {
protected:
    const Lesson& lesson() const { return *GetParam().lesson; }
    Source source() const { return GetParam().source; }
    // Without the look, where a seek lands in the hour is told only by the bytes: the duration is
    // an estimate, and a position past a restart unseen is too.
    bool byShare() const { return source() == Source::RefusedLook && lesson().length() > 60; }
    // The lesson's bytes lie evenly in its time (within 0.1 %: parts B and C begin at 41.68 % and
    // 75.00 % of them), so the byte a target's share of the duration shown names lies at that
    // share of the lesson's real length; within a few seconds of a restart, either part may hold
    // the landing (the seek starts 2 s before the target, at a keyframe). The duration the seek
    // went by is the one shown just before it or, where reading had already bettered it, just after.
    bool inPartByShare(double target, std::initializer_list<double> durations, int width) const
    {
        return std::any_of(durations.begin(), durations.end(), [&](double duration) {
            const double at = target * lesson().length() / duration;
            return width == lesson().partAt(std::max(0.0, at - 5)).width || width == lesson().partAt(at + 5).width;
        });
    }
    double played(Pane& pane) { return pane.engine->moviePosition() - pane.engine->startTime(); }
    size_t drawnAfter(Pane& pane, size_t before)
    {
        for (int i = 0; i < 6000 && pane.host->drawn.size() == before; ++i) advance(0.01);
        return pane.host->drawn.size();
    }
    Pane& openPlaying()
    {
        device->followClock(true);
        std::string address = media(lesson().name);
        if (source() != Source::File) {
            address = served(lesson().name);
            if (source() == Source::LateServer)
                sim->script(lesson().path(),
                            std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(400)).always()));
        }
        Pane& pane = open(address);
        EXPECT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        // The hour's look is waited for as long as it takes on a loaded machine, from any source
        // (its rounds are counted apart; the wait's own bound has a test of its own).
        if (lesson().length() > 60)
            pane.engine->decoder()->setLookWaitPolls(MediaReader::kLookWaitPolls, 1 << 20);
        // From here on, a request for the first byte is the look's.
        if (source() == Source::RefusedLook)
            sim->script(lesson().path(),
                        std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text("", "text/plain", 500))
                                      .onlyForRange(kFirstByte)
                                      .always()));
        pane.engine->viewDidAppear();
        EXPECT_GT(drawnAfter(pane, 0), 0u) << "a first picture";
        advance(2.0);
        return pane;
    }
    // Seeks there and checks the landing: its first picture's time and part, then 3 s played on
    // (or the still picture kept, paused), the sound heard its part's, positions within the
    // duration and the real end.
    void seekAndCheck(Pane& pane, double target, bool paused)
    {
        SCOPED_TRACE(testing::Message() << "seek to " << target << (paused ? ", paused" : ""));
        const LessonPart& part = lesson().partAt(target);
        const size_t shown = pane.host->drawn.size();
        const size_t reported = pane.host->reports.size();
        ASSERT_FALSE(pane.host->reports.empty());
        const double durationShown = pane.host->reports.back().second;
        pane.engine->setMoviePosition(target);
        ASSERT_GT(drawnAfter(pane, shown), shown) << "a picture after the seek";
        const auto landed = pane.host->drawn[shown];
        if (byShare()) {
            // The estimate's own error: the rate of the bytes read so far against the lesson's.
            EXPECT_NEAR(landed.position - pane.engine->startTime(), target, 0.1 * lesson().length())
                << "where it landed, the duration shown " << durationShown;
            ASSERT_GT(pane.host->reports.size(), reported);
            const double durationAfter = pane.host->reports[reported].second;
            EXPECT_TRUE(inPartByShare(target, {durationShown, durationAfter}, landed.width))
                << "the part its byte lies in: width " << landed.width << ", the duration shown " << durationShown
                << " then " << durationAfter;
        } else {
            EXPECT_NEAR(landed.position - pane.engine->startTime(), target, 2.0) << "where it landed";
            EXPECT_EQ(landed.width, part.width) << "the part that holds the target";
        }
        device->takePlayed();
        advance(3.0);
        if (byShare()) {
            // Played on from where it landed, across a restart unseen too (a landing just before
            // one plays into the next part): the sound heard is the part's on screen.
            EXPECT_TRUE(pane.engine->playing()) << "plays on";
            // 12 s in all: the landing at 1,490 plays into the next part.
            HeardTone later = heardTone(device->takePlayed());
            EXPECT_GE(later.seconds, 0.8 * 3.0) << "heard 0-3 s after landing at " << landed.position;
            for (int window = 1; window < 4; ++window) {
                advance(3.0);
                later = heardTone(device->takePlayed());
                EXPECT_GE(later.seconds, 0.8 * 3.0)
                    << "heard " << 3 * window << "-" << 3 * window + 3 << " s after landing at " << landed.position;
            }
            const int width = pane.host->drawn.back().width;
            const auto on = std::find_if(lesson().parts.begin(), lesson().parts.end(),
                                         [&](const LessonPart& each) { return each.width == width; });
            ASSERT_NE(on, lesson().parts.end());
            EXPECT_NEAR(later.tone, on->tone, 0.1 * on->tone) << "the tone of the part on screen";
        } else if (paused) {
            EXPECT_FALSE(pane.engine->playing()) << "stays paused";
            EXPECT_EQ(pane.host->drawn.size(), shown + 1) << "the target's still picture";
        } else {
            EXPECT_TRUE(pane.engine->playing()) << "plays on";
            EXPECT_GT(played(pane), target + 1) << "from where it landed";
            const HeardTone heard = heardTone(device->takePlayed());
            EXPECT_GE(heard.seconds, 0.8 * 3.0) << "heard";
            EXPECT_NEAR(heard.tone, part.tone, 0.1 * part.tone) << "the part's tone";
            EXPECT_EQ(pane.host->drawn.back().width, part.width);
        }
        for (size_t i = reported; i < pane.host->reports.size(); ++i) {
            const auto [position, duration] = pane.host->reports[i];
            ASSERT_LE(position, duration + 1e-6) << "report " << i;
            // Past a restart unseen, a position is an estimate too.
            if (!byShare()) {
                ASSERT_LE(position - pane.engine->startTime(), lesson().length() + 0.1) << "report " << i;
            }
            // The hour's duration, once its parts are known, is its real length (without them, an
            // estimate by its bytes).
            if (lesson().length() > 60 && source() != Source::RefusedLook) {
                ASSERT_LE(duration, lesson().length() + 2.0) << "report " << i << ": the duration shown";
            }
        }
    }
};

// The hour with its look refused, each seek from a fresh open.
class PlayerEngineSeekPastPartTest : public PlayerEngineSeekPartsTest {};

// A seek by the share of the bytes whose byte lies in the last seconds of a part, its target (by an
// estimated duration) past that part's end: it lands in that part, and plays on from there with
// sound, each second of it, across the restart into the next part.
TEST_P(PlayerEngineSeekPastPartTest, ALandingAtAPartsEndPlaysOnWithSound)
{
    // Part A's last picture lies at 41.64 % of the bytes: the seeks' bytes lie some 3 s and 1 s
    // before it.
    for (const double share : {0.4155, 0.4162}) {
        SCOPED_TRACE(testing::Message() << "the byte at " << share * 100 << " %");
        Pane& pane = openPlaying();
        ASSERT_FALSE(HasFailure());
        // The seek's byte: the target's share of the duration estimated, from the seek's lead of
        // 2 s before it.
        const double target = share * pane.engine->decoder()->duration() + 2;
        RecordingHost::Drawn landed;
        ASSERT_TRUE(seekToFirstPicture(pane, target, &landed));
        EXPECT_EQ(landed.width, lesson().parts[0].width) << "the part its byte lies in";
        device->takePlayed();
        for (int second = 0; second < 4; ++second) {
            advance(1.0);
            EXPECT_GE(heardTone(device->takePlayed()).seconds, 0.8)
                << "heard " << second << "-" << second + 1 << " s after landing at " << landed.position;
        }
        EXPECT_TRUE(pane.engine->playing()) << "plays on";
        EXPECT_EQ(pane.host->drawn.back().width, lesson().parts[1].width) << "into the next part";
        dropPanes();
        sim->stop();
        sim.reset();
    }
}

class PlayerEngineLookWaitTest : public PlayerEngineFixture {};

TEST_P(PlayerEngineSeekPartsTest, SeeksEarlyOnLandInThePartThatHoldsTheirTarget)
{
    Pane& pane = openPlaying();
    ASSERT_FALSE(HasFailure());
    for (double target : lesson().playing) {
        seekAndCheck(pane, target, false);
        if (HasFatalFailure()) return;
    }
    pane.engine->pause();
    advance(0.5);
    for (double target : lesson().paused) {
        seekAndCheck(pane, target, true);
        if (HasFatalFailure()) return;
    }
    // The estimate of the hour's duration bettered by what was read at known times since (some
    // 40 s more, in two places), not kept at its first seconds' bytes a second (a few seconds' bytes
    // vary by up to a tenth with how sound and pictures interleave).
    if (byShare()) {
        ASSERT_FALSE(pane.host->reports.empty());
        EXPECT_NEAR(pane.host->reports.back().second, lesson().length(), 0.05 * lesson().length())
            << "the duration estimated";
    }
}

// A lesson of a 20 s part at 4 Mbit/s and a 12 s part of few bytes (440 then 660 Hz), every answer
// 200 ms late: a seek to 26 s made 2 s after the open, where the share of the bytes read points
// past the file's end, waits for the look while it makes progress, longer than a look stalled on
// its input is waited for (its some 40 requests take 8 s at the least), and lands by its parts
// (the bound in all is lifted here: the look takes what it takes on a loaded machine).
TEST_F(PlayerEngineLookWaitTest, ASeekWaitsForALookThatMakesProgress)
{
    device->followClock(true);
    const std::string address = served("restart-big-small.ts");
    sim->script("files/media/restart-big-small.ts",
                std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(200)).always()));
    Pane& pane = open(address);
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    // The pane's own wait for a look stalled on its input; in all, as long as the look takes on a
    // loaded machine.
    pane.engine->decoder()->setLookWaitPolls(MediaReader::kLookWaitPolls, 1 << 20);
    pane.engine->viewDidAppear();
    for (int i = 0; i < 6000 && pane.host->drawn.empty(); ++i) advance(0.01);
    ASSERT_FALSE(pane.host->drawn.empty());
    advance(2.0);
    const size_t shown = pane.host->drawn.size();
    pane.engine->setMoviePosition(26);
    // The seek starts a tenth of a second on and waits for the look, which runs in real time.
    RunLoop::main().advance(std::chrono::milliseconds(110));
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); }, std::chrono::minutes(3)));
    for (int i = 0; i < 6000 && pane.host->drawn.size() == shown; ++i) advance(0.01);
    ASSERT_GT(pane.host->drawn.size(), shown) << "a picture after the seek";
    EXPECT_NEAR(pane.host->drawn[shown].position - pane.engine->startTime(), 26, 2.0) << "where it landed";
    device->takePlayed();
    advance(3.0);
    EXPECT_TRUE(pane.engine->playing());
    const HeardTone heard = heardTone(device->takePlayed());
    EXPECT_GE(heard.seconds, 0.8 * 3.0) << "heard";
    EXPECT_NEAR(heard.tone, 660, 66) << "the later part's tone";
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.back().second, 32, 1.0) << "the duration the look told";
}

// The hour's lesson, every answer 400 ms late: the look across it waits for at most its stated
// number of answers one after another (its reads spread over its inputs), within its budget of
// requests as the server counts them, and tells the lesson's parts: the duration shown is the
// lesson's.
TEST_F(PlayerEngineLookWaitTest, TheLookAcrossAnHourWaitsForAFewAnswersInARow)
{
    device->followClock(true);
    const std::string address = served(kHour.name);
    sim->script(kHour.path(), std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(400)).always()));
    Pane& pane = open(address);
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    const size_t ofTheOpen = sim->requestsTo(kHour.path()).size();
    pane.engine->viewDidAppear();
    for (int i = 0; i < 6000 && pane.host->drawn.empty(); ++i) advance(0.01);
    ASSERT_FALSE(pane.host->drawn.empty());
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); }, std::chrono::minutes(3)));
    const int inARow = pane.engine->decoder()->lookAnswersInARow();
    EXPECT_GT(inARow, 0);
    EXPECT_LE(inARow, PartsLook::kMostRounds) << "answers waited for in a row";
    EXPECT_LE(sim->requestsTo(kHour.path()).size() - ofTheOpen, static_cast<size_t>(LookInput::kMostRequests))
        << "the look's budget";
    advance(3.0);
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.back().second, kHour.length(), 1.0) << "the duration the look told";
}

INSTANTIATE_TEST_SUITE_P(Sources, PlayerEngineSeekPartsTest,
                         ::testing::Values(Case{&kFour, Source::RefusedLook}, Case{&kFour, Source::LateServer},
                                           Case{&kFour, Source::File}, Case{&kHour, Source::LateServer},
                                           Case{&kHour, Source::FastServer}, Case{&kHour, Source::File},
                                           Case{&kHourUnlooked, Source::RefusedLook}),
                         [](const auto& info) { return nameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(Sources, PlayerEngineSeekPastPartTest, ::testing::Values(Case{&kHourUnlooked, Source::RefusedLook}),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace seekparts
