// HLS lessons of fragmented MP4 (an init section, .m4s segments): a 30 s lesson in 4 s segments
// with B-frames seeks as TS segments do, packed in one file or encrypted too, and three
// recordings of 10, 14 and 10 s, each with its own init section and its clock starting again,
// play whole as one lesson of 34 s. Its playlists are read once an open, whatever a server
// answers when asked again.
#include "PlayerEngineFixture.h"
#include "SimHttpServer.h"
#include "platform/media/player/CodedText.h"
#include "platform/media/player/HeardSound.h"

#include "BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

using namespace enginetest;

namespace {

// The lesson's segments last 4 s: a seek lands within the one that holds its time.
constexpr double kSegment = 4;

class PlayerEngineFragmentedHlsTest : public PlayerEngineFixture {
protected:
    static double heardTenMsBlocks(const std::vector<float>& played)
    {
        int heard = 0;
        for (float peak : heardBlockPeaks(played)) heard += peak > 0.01f;
        return heard * 0.01;
    }

    // Each seek (to 20 s and then to 0, unless told) shown and heard within a second of the pane's
    // clock from at or before its time within its segment, playing on from there.
    void seekEach(Pane& pane, std::initializer_list<double> targets = {20.0, 0.0})
    {
        for (double target : targets) {
            SCOPED_TRACE(target);
            const size_t before = pane.host->drawn.size();
            device->takePlayed();
            pane.engine->setMoviePosition(target);
            advance(1.0);
            ASSERT_GT(pane.host->drawn.size(), before) << "a picture within a second";
            const double landed = pane.host->drawn[before].position - pane.engine->startTime();
            EXPECT_LE(landed, target + 1e-3);
            EXPECT_GE(landed, target - kSegment - 1e-3);
            EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 0.5) << "heard within a second";
            advance(2.0);
            EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 1.9) << "and on";
            EXPECT_GT(pane.engine->moviePosition() - pane.engine->startTime(), landed + 1.5) << "plays on";
            EXPECT_FALSE(pane.host->spinning);
        }
    }
};

// Playing, a seek to 20 s and then one to 0 are each shown and heard within a second, landing at
// or before the time within its segment, and the lesson plays on from there: in segment files,
// packed in one file (over http too), encrypted with the key on the server, and packed in two
// recordings of 12 s whose clock starts again at the second.
TEST_F(PlayerEngineFragmentedHlsTest, ASeekIsShownAndHeardWithinASecond)
{
    device->followClock(true);
    struct Case {
        std::string path;
        double duration;
    };
    for (const Case& c : std::vector<Case>{{media("hls-fmp4/clip.m3u8"), 30},
                                           {media("hls-fmp4-packed/clip.m3u8"), 30},
                                           {served("hls-fmp4-packed/clip.m3u8"), 30},
                                           {served("hls-fmp4-keyed/clip.m3u8"), 30},
                                           {media("hls-fmp4-packed-parts/clip.m3u8"), 24},
                                           {served("hls-fmp4-packed-parts/clip.m3u8"), 24}}) {
        SCOPED_TRACE(c.path);
        panes.clear();
        Pane& pane = open(c.path);
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        EXPECT_NEAR(pane.engine->duration(), c.duration, 0.1);
        pane.engine->viewDidAppear();
        advance(1.5);
        seekEach(pane);
    }
}

// The packed lesson with each byte range, its init section's too, encrypted on its own, with an IV
// in the playlist and without (each segment's IV its sequence number, the init section's that of
// the segment after it), and its ranges after a clear init section (the key, 16 bytes, asked for
// first with the first range's offset), over http: seeks to 20, 8 and 0 s are each shown and
// heard within a second, and from the last the lesson plays on whole to its end (750 pictures).
TEST_F(PlayerEngineFragmentedHlsTest, APackedLessonEncryptedRangeByRangeSeeks)
{
    device->followClock(true);
    for (const char* variant : {"iv", "seq", "clear-init"}) {
        SCOPED_TRACE(variant);
        panes.clear();
        Pane& pane = open(served(std::string("hls-fmp4-packed-keyed/") + variant + ".m3u8"));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        EXPECT_NEAR(pane.engine->duration(), 30, 0.1);
        pane.engine->viewDidAppear();
        advance(1.5);
        seekEach(pane, {20.0, 8.0, 0.0});
        const size_t before = pane.host->drawn.size();
        for (int i = 0; i < 400 && pane.engine->playing(); ++i) advance(0.1);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        std::set<double> shown;
        for (size_t i = before; i < pane.host->drawn.size(); ++i) shown.insert(pane.host->drawn[i].position);
        EXPECT_GE(shown.size() + 75, 750u) << "from 3 s on, every picture";
    }
}

// A seek that finds nothing to read (the lesson's file gone from its server meanwhile) is the
// lesson's end: the pane stops its spinner, pauses and reports once more, and nothing fails.
TEST_F(PlayerEngineFragmentedHlsTest, ASeekThatFindsNothingIsTheEnd)
{
    device->followClock(true);
    Pane& pane = open(served("hls-fmp4-packed/clip.m3u8"));
    ASSERT_TRUE(pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    advance(1.5);
    ASSERT_TRUE(pane.engine->playing());
    sim->script("files/media/hls-fmp4-packed/clip.m4s",
                schoolsim::SimScript::replyWith(schoolsim::SimReply::text("gone", "text/plain", 404)).always());
    const size_t reports = pane.host->reports.size();
    pane.engine->setMoviePosition(20);
    advance(3.0);
    EXPECT_FALSE(pane.engine->playing());
    EXPECT_FALSE(pane.host->spinning);
    EXPECT_EQ(pane.host->reports.size(), reports + 1) << "reports once more";
    EXPECT_EQ(pane.host->failed, 0);
}

// A playlist whose first segment is listed a second short of its length puts each later segment's
// start a second early: a seek to 3.5 s, in the second segment by the list, lies before that
// segment's first keyframe (at 4 s), and is shown from the keyframe at or before it in the first.
TEST_F(PlayerEngineFragmentedHlsTest, ASeekBeforeItsSegmentsFirstKeyframeIsShownFromTheSegmentBefore)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "fmp4-short-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    struct Removed {
        std::string folder;
        ~Removed() { fs::remove_all(folder); }
    } removed{folder};
    fs::copy(fs::path(media("hls-fmp4")), folder, fs::copy_options::recursive);
    std::ifstream listed(folder + "/clip.m3u8");
    std::stringstream text;
    text << listed.rdbuf();
    std::string playlist = text.str();
    const std::string first = "#EXTINF:4.000000,";
    ASSERT_NE(playlist.find(first), std::string::npos);
    playlist.replace(playlist.find(first), first.size(), "#EXTINF:3.000000,");
    std::ofstream(folder + "/short.m3u8") << playlist;

    device->followClock(true);
    Pane& pane = open(folder + "/short.m3u8");
    ASSERT_TRUE(pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    advance(1.5);
    const size_t before = pane.host->drawn.size();
    pane.engine->setMoviePosition(3.5);
    advance(1.0);
    ASSERT_GT(pane.host->drawn.size(), before) << "a picture within a second";
    const double landed = pane.host->drawn[before].position - pane.engine->startTime();
    EXPECT_LE(landed, 3.5 + 1e-3) << "at or before its time";
    EXPECT_GE(landed, 3.5 - kSegment);
    dropPanes();
}

// A server may list no data: address for the player to read, however it is listed and however
// the player comes to open it: its encrypted lesson lists its key beside it for the first three
// segments and, from the fourth, as a data: address holding the same key (which both the HLS
// reader and the seek's playlist take whole, "://" within it). A seek to 20 s shows nothing of
// the segments that key holds; before it the lesson played from its start.
TEST_F(PlayerEngineFragmentedHlsTest, AKeyListedAsADataAddressIsNeverRead)
{
    std::ifstream listed(media("hls-fmp4-keyed/clip.m3u8"));
    std::string line, playlist;
    int segments = 0;
    while (std::getline(listed, line)) {
        if (line.rfind("#EXTINF", 0) == 0 && ++segments == 4)
            playlist += "#EXT-X-KEY:METHOD=AES-128,URI=\"data:,0123456://9a.m4s\"\n";
        playlist += line + "\n";
    }
    ASSERT_GT(segments, 6);
    const std::string path = "files/media/hls-fmp4-keyed/listed.m3u8";
    served("hls-fmp4-keyed/clip.m3u8");
    sim->script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(playlist, "application/vnd.apple.mpegurl"))
                          .always());

    device->followClock(true);
    Pane& pane = open(sim->baseUrl() + path);
    ASSERT_TRUE(pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    advance(1.5);
    ASSERT_FALSE(pane.host->drawn.empty()) << "the lesson plays from its start";
    const size_t before = pane.host->drawn.size();
    pane.engine->setMoviePosition(20);
    advance(3.0);
    size_t keyedByData = 0;
    for (size_t i = before; i < pane.host->drawn.size(); ++i)
        keyedByData += pane.host->drawn[i].position - pane.engine->startTime() >= 12;
    EXPECT_EQ(keyedByData, 0u) << "pictures of the segments the data: key holds";
}

// Each part's first segment is shown and heard as the rest: all 850 pictures (34 s at 25 a
// second) and at least 33.8 s of sound, the positions growing to the lesson's end.
TEST_F(PlayerEngineFragmentedHlsTest, PartsWithTheirOwnInitSectionsPlayWhole)
{
    device->followClock(true);
    device->takePlayed();
    Pane& pane = open(media("hls-fmp4-parts/clip.m3u8"));
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    EXPECT_NEAR(pane.engine->duration(), 34, 0.1);
    pane.engine->viewDidAppear();
    for (int i = 0; i < 400 && pane.engine->playing(); ++i) advance(0.1);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    EXPECT_GE(pane.host->drawn.size(), 850u) << "every picture shown";
    for (size_t i = 1; i < pane.host->drawn.size(); ++i)
        ASSERT_GT(pane.host->drawn[i].position, pane.host->drawn[i - 1].position) << "picture " << i;
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.back().first, 34, 0.2) << "ends at the real end";
    EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 33.8);
}

// Two recordings of 12 s whose picture rates differ (30 then 25 a second, so their tracks'
// timescales do too), at one size and at a larger then a smaller: each plays whole (at least
// 23.8 s heard, the pictures' positions only growing to the real end), and seeks into the later
// part show a picture from within the segment that holds the time.
TEST_F(PlayerEngineFragmentedHlsTest, PartsOfDifferentPictureRatesPlayWholeAndSeekIntoTheirOwnSegments)
{
    device->followClock(true);
    for (const char* clip : {"hls-fmp4-rates/clip.m3u8", "hls-fmp4-rates/resized.m3u8"}) {
        SCOPED_TRACE(clip);
        panes.clear();
        device->takePlayed();
        Pane& pane = open(media(clip));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        EXPECT_NEAR(pane.engine->duration(), 24, 0.1);
        pane.engine->viewDidAppear();
        for (int i = 0; i < 300 && pane.engine->playing(); ++i) advance(0.1);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 23.8);
        const auto& drawn = pane.host->drawn;
        ASSERT_FALSE(drawn.empty());
        for (size_t i = 1; i < drawn.size(); ++i)
            ASSERT_GT(drawn[i].position, drawn[i - 1].position) << "picture " << i;
        ASSERT_FALSE(pane.host->reports.empty());
        EXPECT_NEAR(pane.host->reports.back().first, 24, 0.2) << "ends at the real end";
        // Playing from the start again, each seek is shown from within its segment.
        pane.engine->setMoviePosition(0);
        advance(0.5);
        pane.engine->play();
        advance(1.5);
        ASSERT_TRUE(pane.engine->playing());
        for (double target : {14.0, 22.0}) {
            SCOPED_TRACE(target);
            const size_t before = drawn.size();
            pane.engine->setMoviePosition(target);
            advance(1.0);
            ASSERT_GT(drawn.size(), before) << "a picture within a second";
            const double landed = drawn[before].position - pane.engine->startTime();
            EXPECT_LE(landed, target + 1e-3);
            EXPECT_GE(landed, target - kSegment - 1e-3);
        }
    }
}

// Two recordings of 12 s, the later at another size (192x108, then 96x54) with its own init
// section: played through, each picture is shown at its own part's size; and a seek into the later
// part while the earlier plays (its first keyframe read ahead, not yet decoded) shows the later's
// size too, as does one back into the earlier.
TEST_F(PlayerEngineFragmentedHlsTest, APartAtAnotherSizeIsShownAtItsSize)
{
    device->followClock(true);
    Pane& pane = open(media("hls-fmp4-rates/resized.m3u8"));
    ASSERT_TRUE(pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    for (int i = 0; i < 300 && pane.engine->playing(); ++i) advance(0.1);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    const auto& drawn = pane.host->drawn;
    // The widths shown from a picture on, in runs: {width, pictures}.
    auto runsFrom = [&](size_t first) {
        std::vector<std::pair<int, size_t>> runs;
        for (size_t i = first; i < drawn.size(); ++i) {
            if (runs.empty() || runs.back().first != drawn[i].width) runs.push_back({drawn[i].width, 0});
            ++runs.back().second;
        }
        return runs;
    };
    const auto played = runsFrom(0);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].first, 192);
    EXPECT_GE(played[0].second, 355u) << "12 s at 30 a second";
    EXPECT_EQ(played[1].first, 96);
    EXPECT_GE(played[1].second, 295u) << "12 s at 25 a second";
    struct Seek {
        double from;
        double to;
        int width;
    };
    for (const Seek& seek : {Seek{10.0, 14.0, 96}, Seek{16.0, 4.0, 192}}) {
        SCOPED_TRACE(seek.to);
        pane.engine->setMoviePosition(seek.from);
        advance(0.5);
        pane.engine->play();
        advance(1.5);
        ASSERT_TRUE(pane.engine->playing());
        const size_t before = drawn.size();
        pane.engine->setMoviePosition(seek.to);
        advance(1.0);
        ASSERT_GT(drawn.size(), before) << "a picture within a second";
        const auto shown = runsFrom(before);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, seek.width);
    }
}

// A server whose playlists change once they have been answered: asked again, it answers with a
// playlist of 1.5 million segments (43.5 MB), with one gzip-coded in 211 KB that decodes to 87 MB,
// or with one listing the lesson's segments in another order and at other lengths. Read directly
// or through a master playlist, each playlist is asked for once an open, and the lesson lasts,
// plays and seeks as the first answers say.
TEST_F(PlayerEngineFragmentedHlsTest, EachPlaylistIsReadOnceAnOpenAsItsFirstAnswerSays)
{
    device->followClock(true);
    std::ifstream file(media("hls-fmp4/clip.m3u8"));
    const std::string first((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NE(first.find("#EXT-X-ENDLIST"), std::string::npos);
    const std::string head = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:4\n#EXT-X-MAP:URI=\"init.mp4\"\n";
    const std::string line = "#EXTINF:2.000000,\nclip-0.m4s\n";
    auto playlist = [](std::string body) {
        return schoolsim::SimReply::text(std::move(body), "application/vnd.apple.mpegurl");
    };
    std::string big = head;
    big.reserve(head.size() + 1500000 * line.size() + 16);
    for (int i = 0; i < 1500000; ++i) big += line;
    big += "#EXT-X-ENDLIST\n";
    schoolsim::SimReply coded = playlist(codedtext::gzipped(head, line, 3000000, "#EXT-X-ENDLIST\n"));
    coded.headers = {{"Content-Encoding", "gzip"}};
    ASSERT_LT(coded.body.size(), 256u << 10);
    std::string reordered = head;
    for (int i = 7; i >= 0; --i) reordered += "#EXTINF:3.000000,\nclip-" + std::to_string(i) + ".m4s\n";
    reordered += "#EXT-X-ENDLIST\n";

    const std::string folder = "files/media/hls-fmp4/";
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nclip.m3u8\n";
    served("hls-fmp4/clip.m3u8");
    const std::vector<std::pair<std::string, schoolsim::SimReply>> laters = {
        {"1.5 million segments", playlist(std::move(big))}, {"coded", coded}, {"reordered", playlist(reordered)}};
    for (const auto& [name, later] : laters) {
        for (bool throughMaster : {false, true}) {
            SCOPED_TRACE(name + (throughMaster ? " through a master" : ""));
            panes.clear();
            sim->clearScripts();
            sim->clearRequests();
            std::vector<std::string> playlists = {folder + "clip.m3u8"};
            sim->script(playlists.back(), schoolsim::SimScript::replyWith(playlist(first)));
            if (throughMaster) {
                playlists.push_back(folder + "master.m3u8");
                sim->script(playlists.back(), schoolsim::SimScript::replyWith(playlist(master)));
            }
            for (const std::string& path : playlists) sim->script(path, schoolsim::SimScript::replyWith(later).always());
            Pane& pane = open(sim->baseUrl() + playlists.back());
            ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
            ASSERT_NEAR(pane.engine->duration(), 30, 0.1);
            pane.engine->viewDidAppear();
            advance(1.5);
            seekEach(pane, {20.0, 25.0});
            for (const std::string& path : playlists) EXPECT_EQ(sim->requestsTo(path).size(), 1u) << path;
        }
    }
}

// A playlist redirected to another folder: its segments lie beside where it was read from, and
// seeks are read from there too.
TEST_F(PlayerEngineFragmentedHlsTest, ARedirectedPlaylistSeeksInTheFolderItWasReadFrom)
{
    device->followClock(true);
    const std::string target = served("hls-fmp4/clip.m3u8");
    sim->script("elsewhere/clip.m3u8", schoolsim::SimScript::redirect(target).always());
    Pane& pane = open(sim->baseUrl() + "elsewhere/clip.m3u8");
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    EXPECT_NEAR(pane.engine->duration(), 30, 0.1);
    pane.engine->viewDidAppear();
    advance(1.5);
    seekEach(pane);
    EXPECT_EQ(sim->requestsTo("elsewhere/clip.m3u8").size(), 1u);
    EXPECT_EQ(sim->requestsTo("files/media/hls-fmp4/clip.m3u8").size(), 1u);
}

}  // namespace
