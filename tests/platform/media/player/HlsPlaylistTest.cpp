// One reader of playlist lines: lines in, segments and variants out, each segment with the byte
// range, init section and key it is read with; and the players' readers of it taking ranges and
// keys on into a seek's playlist.
#include "platform/media/player/HlsPlaylist.h"
#include "platform/media/player/HlsRestarts.h"
#include "platform/media/player/HlsSegments.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform;

namespace {

using Range = HlsPlaylist::Range;
using Segment = HlsPlaylist::Segment;

// All a segment carries, to compare and to show.
std::string describe(const Segment& s)
{
    // Every field goes into one line, so EXPECT_EQ compares whole segments as strings and a
    // mismatch prints both sides; the optional parts show only when present, so a segment with a
    // range never matches one without.
    std::ostringstream out;
    out << s.uri << " " << s.duration << "s" << (s.restart ? " restart" : "");
    // Written as length@offset, the order the playlist's BYTERANGE tags use.
    if (s.range) out << " range " << s.range->length << "@" << s.range->offset;
    if (s.map) {
        // From the expectations below, mapListed is true for the first segment after an EXT-X-MAP
        // tag and false for later ones that only inherit that init section.
        out << " map " << s.map->uri << (s.mapListed ? " (listed)" : "");
        if (s.map->range) out << " " << s.map->range->length << "@" << s.map->range->offset;
    }
    // A METHOD=NONE key still prints here, with an empty address and IV.
    if (s.key) out << " key " << s.key->method << " " << s.key->uri << " " << s.key->iv;
    return out.str();
}

// The playlist's address; relative names resolve beside it, and the query "?t=1" never shows up in
// the resolved addresses expected below.
const char* const kAddress = "http://h/l/clip.m3u8?t=1";

// A segment of that name (an address or a path on the playlist's server, else beside it).
Segment segment(const std::string& name, double duration)
{
    Segment s;
    s.uri = name.find("://") != std::string::npos ? name : (name[0] == '/' ? "http://h" : "http://h/l/") + name;
    s.duration = duration;
    return s;
}

// Duration is fixed at 4; the offset is given explicitly because the expectation holds the offset
// the reader derives, not the one the tag wrote.
Segment ranged(const char* name, int64_t length, int64_t offset)
{
    Segment s = segment(name, 4);
    s.range = Range{length, offset};
    return s;
}

// The init section's address always resolves beside the playlist; the Map's last two fields are
// left as nullptr and 0, which describe never prints.
Segment mapped(Segment s, const char* map, bool listed, std::optional<Range> range = std::nullopt)
{
    s.map = std::make_shared<const HlsPlaylist::Map>(HlsPlaylist::Map{std::string("http://h/l/") + map, range, nullptr, 0});
    s.mapListed = listed;
    return s;
}

// The key's address is passed already resolved, as the reader should yield it.
Segment keyed(Segment s, const char* method, const char* uri, const char* iv)
{
    s.key = std::make_shared<const HlsPlaylist::Key>(HlsPlaylist::Key{method, uri, iv});
    return s;
}

// Takes the segment by value so the helpers chain, e.g. mapped(restarted(segment(...)), ...).
Segment restarted(Segment s)
{
    s.restart = true;
    return s;
}

// Every case gets the same header, so each one also checks that the playlist counts as headed and
// has a target duration of 4; the size ASSERT stops before indexing past the end.
void check(const char* name, const std::string& lines, const std::vector<Segment>& expected)
{
    SCOPED_TRACE(name);
    const HlsPlaylist playlist = HlsPlaylist::read("#EXTM3U\n#EXT-X-TARGETDURATION:4\n" + lines, kAddress);
    EXPECT_TRUE(playlist.headed);
    EXPECT_EQ(playlist.targetDuration, 4);
    ASSERT_EQ(playlist.segments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(describe(playlist.segments[i]), describe(expected[i]));
}

TEST(HlsPlaylistTest, SegmentsComeWithWhatTheyAreReadWith)
{
    check("whole files, their durations never below 0",
          "#EXTINF:4.5,title\na.ts\n#EXTINF:-1,\n/x/b.ts\nhttps://o/c.ts\n#EXT-X-ENDLIST\n",
          {segment("a.ts", 4.5), segment("/x/b.ts", 0), segment("https://o/c.ts", 0)});
    // Leading and trailing spaces and the CR of CRLF are dropped; comments and unknown tags
    // produce no segment.
    check("comments, blank lines, spaces and CRLF",
          "# a comment\r\n\r\n  #EXTINF:4.0,\r\n  a.ts  \r\n#EXT-X-UNKNOWN:1\r\n#EXTINF:4.0,\r\nb.ts\r\n",
          {segment("a.ts", 4), segment("b.ts", 4)});
    // Only the segment after the DISCONTINUITY tag is marked; c.ts after it is not, and
    // DISCONTINUITY-SEQUENCE marks nothing.
    check("a discontinuity, not its sequence number",
          "#EXT-X-DISCONTINUITY-SEQUENCE:3\n#EXTINF:4,\na.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:4,\nb.ts\n#EXTINF:4,\nc.ts\n",
          {segment("a.ts", 4), restarted(segment("b.ts", 4)), segment("c.ts", 4)});
    // A range without an offset follows the previous range of the same file: 2000 after 1000@0
    // starts at 1000. other.m4s has no earlier range, so it starts at 0, and whole.m4s, with no
    // tag, gets no range.
    check("byte ranges with and without offsets",
          "#EXTINF:4,\n#EXT-X-BYTERANGE:1000@0\nall.m4s\n#EXTINF:4,\n#EXT-X-BYTERANGE:2000\nall.m4s\n"
          "#EXTINF:4,\n#EXT-X-BYTERANGE:500@7000\nall.m4s\n#EXTINF:4,\n#EXT-X-BYTERANGE:300\nother.m4s\n"
          "#EXTINF:4,\nwhole.m4s\n",
          {ranged("all.m4s", 1000, 0), ranged("all.m4s", 2000, 1000), ranged("all.m4s", 500, 7000),
           ranged("other.m4s", 300, 0), segment("whole.m4s", 4)});
    // An init section holds for every following segment until the next MAP; its attributes may
    // come in either order, and a BYTERANGE without an offset starts at 0.
    check("an init section holding on, with and without its byte range",
          "#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:4,\na.m4s\n#EXTINF:4,\nb.m4s\n"
          "#EXT-X-DISCONTINUITY\n#EXT-X-MAP:URI=\"all.mp4\",BYTERANGE=\"720@16\"\n#EXTINF:4,\nc.m4s\n"
          "#EXT-X-MAP:BYTERANGE=\"720\",URI=\"all.mp4\"\n#EXTINF:4,\nd.m4s\n",
          {mapped(segment("a.m4s", 4), "init.mp4", true), mapped(segment("b.m4s", 4), "init.mp4", false),
           mapped(restarted(segment("c.m4s", 4)), "all.mp4", true, Range{720, 16}),
           mapped(segment("d.m4s", 4), "all.mp4", true, Range{720, 0})});
    // A key holds until the next KEY tag; the quoted comma stays inside the address, the IV keeps
    // its letter case, and an absolute key address is kept whole.
    check("keys holding on until the next, a quoted comma in an address",
          "#EXT-X-KEY:METHOD=AES-128,URI=\"k?a=1,b=2\",IV=0x0123456789abcdef0123456789ABCDEF\n"
          "#EXTINF:4,\na.ts\n#EXTINF:4,\nb.ts\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:4,\nc.ts\n"
          "#EXT-X-KEY:IV=0x1,URI=\"https://keys/k2\",METHOD=SAMPLE-AES\n#EXTINF:4,\nd.ts\n",
          {keyed(segment("a.ts", 4), "AES-128", "http://h/l/k?a=1,b=2", "0x0123456789abcdef0123456789ABCDEF"),
           keyed(segment("b.ts", 4), "AES-128", "http://h/l/k?a=1,b=2", "0x0123456789abcdef0123456789ABCDEF"),
           keyed(segment("c.ts", 4), "NONE", "", ""), keyed(segment("d.ts", 4), "SAMPLE-AES", "https://keys/k2", "0x1")});
}

TEST(HlsPlaylistTest, WhatThePlaylistIsAsAWhole)
{
    // With no TARGETDURATION the target reads 0, and with no MEDIA-SEQUENCE the first sequence is
    // 0; a CRLF header still counts.
    const HlsPlaylist finished = HlsPlaylist::read("#EXTM3U\r\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\r\n", kAddress);
    EXPECT_TRUE(finished.headed);
    EXPECT_TRUE(finished.finished);
    EXPECT_EQ(finished.targetDuration, 0);
    EXPECT_EQ(finished.firstSequence, 0);
    EXPECT_EQ(HlsPlaylist::read("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:42\n#EXTINF:4,\na.ts\n", kAddress).firstSequence, 42);
    // The tag must match whole: EXT-X-ENDLISTS does not finish the playlist.
    const HlsPlaylist live = HlsPlaylist::read("#EXTM3U\n#EXTINF:4,\na.ts\n#EXT-X-ENDLISTS\n", kAddress);
    EXPECT_FALSE(live.finished);
    // The header counts only as the very first line; one blank line before it makes the playlist
    // unheaded.
    EXPECT_FALSE(HlsPlaylist::read("\n#EXTM3U\n#EXTINF:4,\na.ts\n", kAddress).headed);

    // Only EXT-X-STREAM-INF tags count as variants (2 here, the I-frame tag not counted); a
    // variant's address may come after comments and blank lines, and the comma quoted in CODECS
    // does not split attributes.
    const HlsPlaylist master = HlsPlaylist::read("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"a,b\"\n"
                                                 "# between\n\nlow/m.m3u8\n#EXT-X-I-FRAME-STREAM-INF:URI=\"i.m3u8\"\n"
                                                 "#EXT-X-STREAM-INF:BANDWIDTH=2\n/high/m.m3u8\n",
                                                 kAddress);
    EXPECT_EQ(master.variantTags, 2);
    EXPECT_EQ(master.variants, (std::vector<std::string>{"http://h/l/low/m.m3u8", "http://h/high/m.m3u8"}));
    EXPECT_TRUE(master.segments.empty());
}

// Both readers of a lesson's playlist take segments that are ranges of a file and encrypted ones;
// the seeks' playlists read only keys the HLS reader decrypts whole (AES-128 of an address).
TEST(HlsPlaylistTest, TheLessonsReadersTakeRangesAndKeys)
{
    // The name, the lines after the fixed header, and what each of the two readers' read() is
    // expected to return.
    struct Case {
        const char* name;
        std::string lines;
        bool segmentsRead;
        bool restartsRead;
    };
    // A finished two-segment tail with one restart, shared by every case so that only the lines
    // before it differ.
    const std::string restart = "#EXTINF:4,\na.m4s\n#EXT-X-DISCONTINUITY\n#EXTINF:4,\nb.m4s\n#EXT-X-ENDLIST\n";
    // Per the table, an init section without an address fails both readers, while an AES-128 key
    // without an address and a SAMPLE-AES key fail only HlsSegments.
    for (const Case& c : std::vector<Case>{
             {"whole segments", "#EXT-X-MAP:URI=\"init.mp4\"\n" + restart, true, true},
             {"a key of none", "#EXT-X-KEY:METHOD=NONE\n#EXT-X-MAP:URI=\"init.mp4\"\n" + restart, true, true},
             {"ranges of one file", "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-BYTERANGE:100@0\n" + restart, true, true},
             {"an init section that is a range", "#EXT-X-MAP:URI=\"all.mp4\",BYTERANGE=\"700@0\"\n" + restart, true, true},
             {"an init section of no address", "#EXT-X-MAP:BYTERANGE=\"700@0\"\n" + restart, false, false},
             {"encrypted", "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n" + restart, true, true},
             {"a key of no address", "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128\n" + restart, false, true},
             {"samples encrypted", "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n" + restart,
              false, true},
         }) {
        SCOPED_TRACE(c.name);
        const std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n" + c.lines;
        HlsSegments segments;
        EXPECT_EQ(segments.read(text, kAddress), c.segmentsRead);
        HlsRestarts restarts;
        EXPECT_EQ(restarts.read(text, kAddress, 0), c.restartsRead);
    }
}

// A seek's playlist lists each segment from the one asked for with its byte range, its init
// section (and that one's range) and its key, as the lesson's does, every address whole; the
// sequence numbers go on from the lesson's, so a key without an IV decrypts each segment alike.
TEST(HlsPlaylistTest, ASeeksPlaylistCarriesRangesInitSectionsAndKeys)
{
    // Media sequence 5; the init section is bytes 0–699 of all.m4s, so the open-ended ranges
    // resolve to 1000@700, 900@1700 and 800@2600.
    const std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:5\n"
                             "#EXT-X-MAP:URI=\"all.m4s\",BYTERANGE=\"700@0\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"/k/1\"\n"
                             "#EXTINF:4,\n#EXT-X-BYTERANGE:1000@700\nall.m4s\n#EXTINF:4,\n#EXT-X-BYTERANGE:900\nall.m4s\n"
                             "#EXT-X-KEY:METHOD=NONE\n#EXTINF:4,\n#EXT-X-BYTERANGE:800\nall.m4s\n"
                             "#EXT-X-DISCONTINUITY\n#EXT-X-MAP:URI=\"b.mp4\"\n"
                             "#EXT-X-KEY:METHOD=AES-128,URI=\"k2\",IV=0x0A\n#EXTINF:2.5,\nb.m4s\n#EXT-X-ENDLIST\n";
    HlsSegments segments;
    ASSERT_TRUE(segments.read(text, kAddress));
    // With durations 4, 4, 4 and 2.5, second 5 falls in the span 4–8, so the answer is segment
    // index 1.
    EXPECT_EQ(segments.segmentAt(5), 1u);
    // The start of segment 3 is the sum of the durations before it: 4+4+4 = 12.
    EXPECT_EQ(segments.startOf(3), 12);
    // From segment 1 the media sequence is 5+1 = 6; the init section and key in force there are
    // repeated before it, every offset is written out, durations print with six decimals, and
    // VERSION 7 and PLAYLIST-TYPE VOD are added.
    EXPECT_EQ(segments.playlistFrom(1),
              "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:6\n#EXT-X-PLAYLIST-TYPE:VOD\n"
              "#EXT-X-MAP:URI=\"http://h/l/all.m4s\",BYTERANGE=\"700@0\"\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"http://h/k/1\"\n"
              "#EXTINF:4.000000,\n#EXT-X-BYTERANGE:900@1700\nhttp://h/l/all.m4s\n"
              "#EXT-X-KEY:METHOD=NONE\n#EXTINF:4.000000,\n#EXT-X-BYTERANGE:800@2600\nhttp://h/l/all.m4s\n"
              "#EXT-X-DISCONTINUITY\n#EXT-X-MAP:URI=\"http://h/l/b.mp4\"\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"http://h/l/k2\",IV=0x0A\n#EXTINF:2.500000,\nhttp://h/l/b.m4s\n"
              "#EXT-X-ENDLIST\n");
}

// An init section read with the key whose tag comes before its own keeps that key in a seek's
// playlist, the key's tag before the init section's; without an IV, with the IV the lesson's
// playlist gave it (the number of the segment after its tag), written out.
TEST(HlsPlaylistTest, ASeeksPlaylistReadsAnInitSectionWithItsKey)
{
    // The key's tag comes before the MAP, so the init section is read with that key; the first
    // segment after the key's tag has sequence number 5.
    const std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:5\n"
                             "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXT-X-MAP:URI=\"all.m4s\",BYTERANGE=\"700@0\"\n"
                             "#EXTINF:4,\n#EXT-X-BYTERANGE:1000@700\nall.m4s\n#EXTINF:4,\n#EXT-X-BYTERANGE:900\nall.m4s\n"
                             "#EXT-X-ENDLIST\n";
    HlsSegments segments;
    ASSERT_TRUE(segments.read(text, kAddress));
    // The init section's key is written with that derived IV, 5 as 32 hex digits, before the MAP,
    // then repeated without an IV for the segments, whose IV then comes from their own sequence
    // numbers, starting at 6.
    EXPECT_EQ(segments.playlistFrom(1),
              "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:6\n#EXT-X-PLAYLIST-TYPE:VOD\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"http://h/l/k\",IV=0x00000000000000000000000000000005\n"
              "#EXT-X-MAP:URI=\"http://h/l/all.m4s\",BYTERANGE=\"700@0\"\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"http://h/l/k\"\n"
              "#EXTINF:4.000000,\n#EXT-X-BYTERANGE:900@1700\nhttp://h/l/all.m4s\n#EXT-X-ENDLIST\n");
}

}  // namespace
