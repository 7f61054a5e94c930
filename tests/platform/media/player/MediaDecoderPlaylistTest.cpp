// Playlists without bounds, served on loopback: an open makes at most 64 requests and takes no
// playlist over 1 MB, however it is coded; FFmpeg's own messages go to the debug log only; and
// encrypted segments, counted and read as clear ones.
#include "SimHttpServer.h"
#include "platform/media/player/CodedText.h"
#include "platform/base/Log.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/SampleMedia.h"
#include "support/ChildProcess.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace codedtext;

namespace {

constexpr size_t kOpensInAnOpen = 64;
constexpr size_t kMostPlaylistBytes = 1 << 20;
// What an open refused for a coded playlist may take beyond what the process held before it.
constexpr long kMostOpenKb = 64 << 10;

class MediaDecoderPlaylistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
        ASSERT_TRUE(sim->start("127.0.0.1", 0));
    }
    void TearDown() override { sim->stop(); }
    std::string url(const std::string& path) { return sim->baseUrl() + path; }
    void serve(const std::string& path, schoolsim::SimScript script) { sim->script(path, std::move(script.always())); }
    static schoolsim::SimReply playlist(std::string body)
    {
        return schoolsim::SimReply::text(std::move(body), "application/vnd.apple.mpegurl");
    }
    // Opens with a guard that stops an open gone past `most` requests to the path (an open
    // without bounds would otherwise go on for good).
    bool open(MediaDecoder& decoder, const std::string& path, const std::string& counted, size_t most)
    {
        decoder.setInterruptCallback([this, counted, most] { return sim->requestsTo(counted).size() > most; });
        return decoder.openFile(url(path));
    }

    static size_t packetsReadThrough(MediaDecoder& decoder)
    {
        size_t packets = 0;
        PacketQueue::Entry entry;
        for (MediaDecoder::ReadResult read; (read = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End;)
            packets += read == MediaDecoder::ReadResult::Packet;
        return packets;
    }

    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

// A master playlist whose variants are itself.
TEST_F(MediaDecoderPlaylistTest, ASelfListingPlaylistFailsTheOpenWithinItsRequests)
{
    serve("live/self.m3u8", schoolsim::SimScript::replyWith(playlist(
                                "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nself.m3u8\n"
                                "#EXT-X-STREAM-INF:BANDWIDTH=200000\nself.m3u8\n")));
    MediaDecoder decoder;
    EXPECT_FALSE(open(decoder, "live/self.m3u8", "live/self.m3u8", 4 * kOpensInAnOpen));
    EXPECT_FALSE(decoder.validVideo() || decoder.validAudio());
    EXPECT_LE(sim->requestsTo("live/self.m3u8").size(), kOpensInAnOpen);
}

// A playlist of a million segments (its size stated), and one that never ends (no size stated):
// refused before its segments are parsed or asked for.
TEST_F(MediaDecoderPlaylistTest, APlaylistPastItsBoundIsRefused)
{
    std::string million = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    million.reserve(million.size() + 1000000 * 16);
    for (int i = 0; i < 1000000; ++i) million += "#EXTINF:2.0,\ns.ts\n";
    million += "#EXT-X-ENDLIST\n";
    ASSERT_GT(million.size(), 16 * kMostPlaylistBytes);
    serve("big/list.m3u8", schoolsim::SimScript::replyWith(playlist(million)));
    serve("endless/list.m3u8", schoolsim::SimScript::endless(
                                   playlist("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\ns.ts\n"), '\n'));
    for (const char* folder : {"big", "endless"}) {
        SCOPED_TRACE(folder);
        const std::string segments = std::string(folder) + "/s.ts";
        MediaDecoder decoder;
        EXPECT_FALSE(open(decoder, std::string(folder) + "/list.m3u8", segments, 2));
        EXPECT_EQ(sim->requestsTo(segments).size(), 0u) << "no segment asked for";
        EXPECT_LE(sim->requestsTo(std::string(folder) + "/list.m3u8").size(), 2u);
    }
}

// A gzip-coded playlist counts by its bytes decoded, not by those on the wire: 2,000,000 segments
// (36 MB decoded, a few hundred kilobytes coded) are refused before a segment is asked for, the
// process's memory staying within its bound; coded within the bound, the sample lesson plays.
TEST_F(MediaDecoderPlaylistTest, ACodedPlaylistIsBoundByItsDecodedBytes)
{
    const std::string head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    const std::string coded = gzipped(head, "#EXTINF:2.0,\ns.ts\n", 2000000, "#EXT-X-ENDLIST\n");
    ASSERT_FALSE(coded.empty());
    ASSERT_LT(coded.size(), kMostPlaylistBytes);
    schoolsim::SimReply bomb = playlist(coded);
    bomb.headers = {{"Content-Encoding", "gzip"}};
    serve("coded/list.m3u8", schoolsim::SimScript::replyWith(bomb));
    {
        resetPeakMemory();
        const long before = statusKb("VmRSS:");
        MediaDecoder decoder;
        EXPECT_FALSE(open(decoder, "coded/list.m3u8", "coded/s.ts", 2));
        EXPECT_EQ(sim->requestsTo("coded/s.ts").size(), 0u) << "no segment asked for";
        EXPECT_LE(sim->requestsTo("coded/list.m3u8").size(), 2u);
        EXPECT_LT(statusKb("VmHWM:") - before, kMostOpenKb) << "the process's peak";
    }

    std::ifstream file(sampleMedia("hls/sample.m3u8"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    schoolsim::SimReply small = playlist(gzipped(text, "", 0, ""));
    small.headers = {{"Content-Encoding", "gzip"}};
    serve("files/media/hls/coded.m3u8", schoolsim::SimScript::replyWith(small));
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(url("files/media/hls/coded.m3u8")));
    EXPECT_GT(packetsReadThrough(decoder), 250u) << "12 s of pictures at 25 a second";
}

// A playlist whose first segments are gone (answered 404) and the sample fMP4 lesson's after them,
// in clear and AES-128 encrypted (each of its segments with its own IV): an encrypted segment's
// request counts against the open's bound once, as a clear one's does. 200 gone ones fail the
// open within the bound; 40 leave it room to find the lesson and read it through.
TEST_F(MediaDecoderPlaylistTest, EncryptedSegmentsCountAgainstTheOpensBoundAsClearOnes)
{
    serve("gone/s.m4s", schoolsim::SimScript::replyWith(schoolsim::SimReply::text("gone", "text/plain", 404)));
    struct Case {
        bool encrypted;
        int gone;
        bool opens;
    };
    for (const Case& c : {Case{false, 200, false}, Case{true, 200, false}, Case{false, 40, true}, Case{true, 40, true}}) {
        SCOPED_TRACE(std::string(c.encrypted ? "encrypted" : "clear") + ", gone: " + std::to_string(c.gone));
        const std::string lesson = std::string("/files/media/") + (c.encrypted ? "hls-fmp4-keyed/" : "hls-fmp4/");
        const std::string key = "#EXT-X-KEY:METHOD=AES-128,URI=\"" + lesson + "clip.key\"";
        std::string text = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                           "#EXT-X-MAP:URI=\"" + lesson + "init.mp4\"\n";
        if (c.encrypted) text += key + "\n";
        for (int i = 0; i < c.gone; ++i) text += "#EXTINF:4.0,\n/gone/s.m4s\n";
        for (int i = 0; i < 8; ++i) {
            char iv[40];
            std::snprintf(iv, sizeof iv, ",IV=0x%032x\n", i);
            if (c.encrypted) text += key + iv;
            text += "#EXTINF:" + std::string(i < 7 ? "4.0" : "2.0") + ",\n" + lesson + "clip-" + std::to_string(i) + ".m4s\n";
        }
        text += "#EXT-X-ENDLIST\n";
        const std::string path = std::string("many/") + (c.encrypted ? "keyed-" : "clear-") + std::to_string(c.gone) + ".m3u8";
        serve(path, schoolsim::SimScript::replyWith(playlist(text)));
        const size_t before = sim->requestsTo("gone/s.m4s").size();
        MediaDecoder decoder;
        ASSERT_EQ(open(decoder, path, "gone/s.m4s", before + 4 * kOpensInAnOpen), c.opens);
        EXPECT_LE(sim->requestsTo("gone/s.m4s").size() - before, kOpensInAnOpen);
        if (c.opens) {
            EXPECT_GT(packetsReadThrough(decoder), 750u) << "30 s of pictures at 25 a second";
        }
    }
}

// A server that closes each answer of the lesson's segments after its first kilobyte: each dropped
// transfer taken up from where it stopped is a request of the open's own, and the open makes no
// more than its bound of them (taken up by the http layer unseen, they came to some 100).
TEST_F(MediaDecoderPlaylistTest, RequestsTakingUpDroppedTransfersCountAgainstTheOpensBound)
{
    const std::vector<std::string> segments = {"files/media/hls/sample-0.ts", "files/media/hls/sample-1.ts",
                                               "files/media/hls/sample-2.ts"};
    for (const std::string& segment : segments)
        sim->script(segment, std::move(schoolsim::SimScript::eachAnswerPartialThenClose(1024).always()));
    auto segmentRequests = [&] {
        size_t requests = 0;
        for (const std::string& segment : segments) requests += sim->requestsTo(segment).size();
        return requests;
    };
    MediaDecoder decoder;
    decoder.setInterruptCallback([&] { return segmentRequests() > 4 * kOpensInAnOpen; });
    decoder.openFile(url("files/media/hls/sample.m3u8"));
    EXPECT_LE(segmentRequests(), kOpensInAnOpen);
}

// A server that closes each answer for the lesson's own address (a TS file, a playlist) after
// its first bytes: each dropped transfer taken up from where it stopped is a request of the
// open's own. An open that would need more than its bound of them fails within it; one that
// needs fewer opens, and the lesson reads on to its end, every packet of it as from a server
// that drops nothing, each later request bringing its share of the file.
TEST_F(MediaDecoderPlaylistTest, RequestsTakingUpTheLessonsOwnDroppedTransfersCountAgainstTheOpensBound)
{
    struct Case {
        const char* path;
        size_t bytesAnAnswer;
        bool opens;
    };
    for (const Case& c : {Case{"files/media/restart-30s.ts", 512, false}, Case{"files/media/hls/sample.m3u8", 1, false},
                          Case{"files/media/restart-30s.ts", 64 * 1024, true},
                          Case{"files/media/hls/sample.m3u8", 16, true}}) {
        SCOPED_TRACE(std::string(c.path) + ", bytes an answer: " + std::to_string(c.bytesAnAnswer));
        sim->clearScripts();
        MediaDecoder whole;
        ASSERT_TRUE(whole.openFile(url(c.path)));
        const size_t packets = packetsReadThrough(whole);
        const size_t before = sim->requestsTo(c.path).size();
        sim->script(c.path, std::move(schoolsim::SimScript::eachAnswerPartialThenClose(c.bytesAnAnswer).always()));
        MediaDecoder decoder;
        const bool opened = open(decoder, c.path, c.path, before + 4 * kOpensInAnOpen);
        EXPECT_EQ(opened, c.opens);
        const size_t opening = sim->requestsTo(c.path).size() - before;
        EXPECT_LE(opening, kOpensInAnOpen) << "the open's requests";
        if (!opened) continue;
        EXPECT_EQ(packetsReadThrough(decoder), packets) << "the lesson reads on to its end";
        const size_t size = std::filesystem::file_size(sampleMedia(std::string(c.path).substr(std::strlen("files/media/"))));
        EXPECT_LE(sim->requestsTo(c.path).size() - before - opening, size / c.bytesAnAnswer + 1) << "read on";
    }
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes AES-128-CBC encrypted with PKCS#7 padding, by the openssl tool.
std::string encrypted(const std::string& folder, const std::string& plain, const std::string& key, const std::string& iv)
{
    std::ofstream(folder + "/plain", std::ios::binary) << plain;
    ChildProcess tool({"/usr/bin/openssl", "enc", "-aes-128-cbc", "-K", key, "-iv", iv, "-in", folder + "/plain",
                       "-out", folder + "/encrypted"});
    const auto ended = tool.waitForEnd();
    EXPECT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << tool.output();
    return bytesOf(folder + "/encrypted");
}

// A packed lesson's playlist and files made again with each byte range, its init sections' too,
// AES-128 encrypted on its own, in the folder.
void encryptPacked(const std::string& lesson, const std::string& folder, const std::string& key, const std::string& iv)
{
    std::istringstream lines(bytesOf(sampleMedia(lesson + "/clip.m3u8")));
    std::map<std::string, std::string> files;
    std::string text, line, range;
    // A range of a file, encrypted onto the end of its new file: its new range.
    auto place = [&](const std::string& file, const std::string& stated) {
        const size_t at = stated.find('@');
        const std::string bytes =
            bytesOf(sampleMedia(lesson + "/" + file)).substr(std::stoul(stated.substr(at + 1)), std::stoul(stated.substr(0, at)));
        const std::string stored = encrypted(folder, bytes, key, iv);
        std::string& into = files[file];
        const std::string moved = std::to_string(stored.size()) + "@" + std::to_string(into.size());
        into += stored;
        return moved;
    };
    const std::string mapTag = "#EXT-X-MAP:URI=\"", rangeTag = "BYTERANGE=\"";
    while (std::getline(lines, line)) {
        const size_t map = line.find(rangeTag);
        if (line.rfind(mapTag, 0) == 0 && map != std::string::npos) {
            const std::string file = line.substr(mapTag.size(), line.find('"', mapTag.size()) - mapTag.size());
            const size_t from = map + rangeTag.size();
            line.replace(from, line.find('"', from) - from, place(file, line.substr(from, line.find('"', from) - from)));
        } else if (line.rfind("#EXT-X-BYTERANGE:", 0) == 0) {
            range = line.substr(17);
            continue;
        } else if (!range.empty() && !line.empty() && line[0] != '#') {
            text += "#EXT-X-BYTERANGE:" + place(line, range) + "\n";
            range.clear();
        }
        text += line + "\n";
        // The key covers the init sections after it as the segments.
        if (line.rfind("#EXT-X-MEDIA-SEQUENCE:", 0) == 0)
            text += "#EXT-X-KEY:METHOD=AES-128,URI=\"clip.key\",IV=0x" + iv + "\n";
    }
    std::ofstream(folder + "/clip.m3u8", std::ios::binary) << text;
    for (const auto& [file, bytes] : files) std::ofstream(folder + "/" + file, std::ios::binary) << bytes;
    std::string keyBytes;
    for (size_t i = 0; i < key.size(); i += 2) keyBytes += static_cast<char>(std::stoi(key.substr(i, 2), nullptr, 16));
    std::ofstream(folder + "/clip.key", std::ios::binary) << keyBytes;
}

// Packed lessons (segments as byte ranges of one file; one of two recordings whose clock starts
// again after a discontinuity) with each range encrypted, served over http: each reads through to
// exactly the packets of its clear twin, the second's parts moved as the clear's are.
TEST_F(MediaDecoderPlaylistTest, PackedEncryptedSegmentsReadAsTheirClearTwins)
{
    char made[] = "/tmp/teacher-packed-keyed-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string root = made;
    schoolsim::SimHttpServer keyedSim(SCHOOL_SIM_DATA_DIR, root, nullptr);
    ASSERT_TRUE(keyedSim.start("127.0.0.1", 0));
    for (const char* lesson : {"hls-fmp4-packed", "hls-fmp4-packed-parts"}) {
        SCOPED_TRACE(lesson);
        const std::string folder = root + "/" + lesson;
        std::filesystem::create_directories(folder);
        encryptPacked(lesson, folder, "00112233445566778899aabbccddeeff", "0f0e0d0c0b0a09080706050403020100");
        if (HasFailure()) break;
        // Each packet's stream and the seconds it counts for.
        std::vector<std::pair<int, double>> clear, keyed;
        for (auto* read : {&clear, &keyed}) {
            MediaDecoder decoder;
            const std::string address = read == &clear ? url("files/media/" + std::string(lesson) + "/clip.m3u8")
                                                       : keyedSim.baseUrl() + "files/" + lesson + "/clip.m3u8";
            ASSERT_TRUE(decoder.openFile(address));
            PacketQueue::Entry entry;
            for (MediaDecoder::ReadResult result; (result = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End;)
                if (result == MediaDecoder::ReadResult::Packet)
                    read->push_back({static_cast<int>(entry.stream), entry.duration});
        }
        EXPECT_GT(clear.size(), 1000u) << "24 s or more of pictures and sound";
        EXPECT_EQ(keyed, clear);
    }
    keyedSim.stop();
    std::filesystem::remove_all(root);
}

// A playlist that is not finished is fetched again as the lesson is read (live): the open asks for
// it once, and each later fetch is measured as the first was. Answered again with 1.5 million
// segments (43.5 MB), the reload is refused, whenever it comes: the first answer's segments are
// read, none of the later one's is asked for, and nothing is fetched after the refusal, which
// ends the reading. A reload that got no answer (a connection the loaded server dropped or was
// late to take) is asked again by the http layer and by the HLS reader, so how many fetches come
// before the refusal is the machine's.
TEST_F(MediaDecoderPlaylistTest, AReloadedPlaylistIsMeasuredAtEveryFetch)
{
    const std::string head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
    std::string later = head;
    later.reserve(head.size() + 1500000 * 29);
    for (int i = 0; i < 1500000; ++i) later += "#EXTINF:1.000000,\nmissing.ts\n";
    const std::string path = "files/media/hls/live.m3u8";
    // Each segment listed as a second long: the reload comes a second after the first fetch.
    sim->script(path, schoolsim::SimScript::replyWith(playlist(head + "#EXTINF:1.0,\nsample-0.ts\n#EXTINF:1.0,\n"
                                                                      "sample-1.ts\n#EXTINF:1.0,\nsample-2.ts\n")));
    serve(path, schoolsim::SimScript::replyWith(playlist(later)));
    MediaDecoder decoder;
    ASSERT_TRUE(open(decoder, path, "files/media/hls/missing.ts", 0));
    EXPECT_EQ(sim->requestsTo(path).size(), 1u) << "the open asks once";
    size_t packets = 0;
    PacketQueue::Entry entry;
    MediaDecoder::ReadResult read;
    for (int guard = 0; guard < 100000 && (read = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End &&
                        read != MediaDecoder::ReadResult::Failed;
         ++guard)
        packets += read == MediaDecoder::ReadResult::Packet;
    EXPECT_GT(packets, 0u);
    EXPECT_EQ(read, MediaDecoder::ReadResult::End) << "the refusal ends the reading";
    const size_t fetched = sim->requestsTo(path).size();
    EXPECT_GE(fetched, 2u) << "reloaded";
    // Read on (the reload is due already): the playlist is never asked for again.
    for (int more = 0; more < 10; ++more) EXPECT_NE(decoder.readPacket(&entry), MediaDecoder::ReadResult::Packet);
    EXPECT_EQ(sim->requestsTo(path).size(), fetched) << "fetched after the refusal";
    EXPECT_EQ(sim->requestsTo("files/media/hls/missing.ts").size(), 0u);
}

// A live playlist whose server fails every reload (an error, a dropped connection): the reading
// ends once four fetches in a row have failed, and however often it is read on, the playlist is
// never asked for again (the HLS reader would ask again at each read, without end).
TEST_F(MediaDecoderPlaylistTest, FailedReloadsOfALivePlaylistEndTheReadingWithinTheirBound)
{
    constexpr size_t kFailedReloadsInARow = 4;
    const std::string path = "files/media/hls/live.m3u8";
    const std::string first = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                              "#EXTINF:1.0,\nsample-0.ts\n#EXTINF:1.0,\nsample-1.ts\n";
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "an error");
        sim->clearScripts();
        const size_t before = sim->requestsTo(path).size();
        sim->script(path, schoolsim::SimScript::replyWith(playlist(first)));
        serve(path, dropped ? schoolsim::SimScript::drop()
                            : schoolsim::SimScript::replyWith(schoolsim::SimReply::text("busy", "text/plain", 500)));
        MediaDecoder decoder;
        ASSERT_TRUE(open(decoder, path, path, before + 1000));
        size_t packets = 0, ends = 0;
        PacketQueue::Entry entry;
        for (int read = 0; read < 3000 && ends < 200; ++read) {
            const MediaDecoder::ReadResult result = decoder.readPacket(&entry);
            packets += result == MediaDecoder::ReadResult::Packet;
            ends += result == MediaDecoder::ReadResult::End;
        }
        EXPECT_GT(packets, 0u);
        EXPECT_EQ(ends, 200u) << "read on past the end";
        const size_t reloads = sim->requestsTo(path).size() - before - 1;
        EXPECT_GE(reloads, kFailedReloadsInARow);
        // A dropped connection may be asked again once by the http layer.
        EXPECT_LE(reloads, 2 * kFailedReloadsInARow);
    }
}

// A bounded playlist of the sample HLS lesson still opens and reads to its end.
TEST_F(MediaDecoderPlaylistTest, AnOrdinaryPlaylistOpensAndPlaysThrough)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(url("files/media/hls/sample.m3u8")));
    EXPECT_GT(packetsReadThrough(decoder), 250u) << "12 s of pictures at 25 a second";
}

// FFmpeg announces each input it opens ("Opening ... for reading"): on standard error only
// with the debug log on.
TEST_F(MediaDecoderPlaylistTest, FfmpegsOwnMessagesGoToTheDebugLog)
{
    for (bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "log on" : "log off");
        setDebugLogEnabled(logging);
        testing::internal::CaptureStderr();
        {
            MediaDecoder decoder;
            EXPECT_TRUE(decoder.openFile(sampleMedia("hls/sample.m3u8")));
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("Opening") != std::string::npos, logging) << printed.substr(0, 400);
    }
    setDebugLogEnabled(false);
}

}  // namespace
