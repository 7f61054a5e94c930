// Which HLS playlists have their later parts' clock moved on: only finished ones with a restart
// whose segments are whole, unencrypted files; and segment addresses made as the HLS reader makes them.
#include "platform/media/player/HlsRestarts.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks which playlists HlsRestarts reports as moved and how it forms segment addresses. Each
// case joins kHead to a body and reads it against a playlist address with offset 0, expecting both
// read's result and any() afterwards to match. resolve and onlyVariant are static and are checked
// directly on strings.
const char* const kHead = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n";

TEST(HlsRestartsTest, OnlyFinishedPlaylistsOfWholeSegmentsWithARestartAreMoved)
{
    struct Case {
        const char* name;
        std::string body;
        bool moved;
    };
    // Two 4-second segments split by a discontinuity; each case adds a tag before it or the end
    // tag after it.
    const std::string restart = "#EXTINF:4.0,\na.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:4.0,\nb.ts\n";
    // An init map alone still counts as moved, unlike a byte range or a key.
    for (const Case& c : std::vector<Case>{
             {"a restart, finished", restart + "#EXT-X-ENDLIST\n", true},
             {"not finished (live)", restart, false},
             {"no restart", "#EXTINF:4.0,\na.ts\n#EXTINF:4.0,\nb.ts\n#EXT-X-ENDLIST\n", false},
             {"ranges of one file", "#EXT-X-BYTERANGE:1000@0\n" + restart + "#EXT-X-ENDLIST\n", false},
             {"encrypted", "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n" + restart + "#EXT-X-ENDLIST\n", false},
             {"fragmented mp4", "#EXT-X-MAP:URI=\"init.mp4\"\n" + restart + "#EXT-X-ENDLIST\n", true},
         }) {
        SCOPED_TRACE(c.name);
        HlsRestarts restarts;
        EXPECT_EQ(restarts.read(kHead + c.body, "http://h/l/clip.m3u8", 0), c.moved);
        EXPECT_EQ(restarts.any(), c.moved);
    }
    // A fresh reader: text not opening with the header is refused even with a restart and an end.
    HlsRestarts restarts;
    EXPECT_FALSE(restarts.read("not a playlist\n" + restart + "#EXT-X-ENDLIST\n", "http://h/l/clip.m3u8", 0));
}

TEST(HlsRestartsTest, AddressesAreMadeFromThePlaylistsAsTheReaderMakesThem)
{
    struct Case {
        const char* uri;
        const char* base;
        const char* address;
    };
    // A relative address replaces the last path part and drops the query, a leading slash keeps
    // scheme, host and port, an absolute one stands, and a bare path base works too.
    for (const Case& c : std::vector<Case>{{"b-0.ts", "http://h:80/l/clip.m3u8?k=1", "http://h:80/l/b-0.ts"},
                                           {"/x/b-0.ts", "http://h:80/l/clip.m3u8", "http://h:80/x/b-0.ts"},
                                           {"https://o/b.ts", "http://h/l/clip.m3u8", "https://o/b.ts"},
                                           {"b-0.ts", "/media/l/clip.m3u8", "/media/l/b-0.ts"}}) {
        EXPECT_EQ(HlsRestarts::resolve(c.uri, c.base), c.address) << c.uri << " of " << c.base;
    }
    // One variant comes back resolved against the master's address; with two, the result is empty.
    EXPECT_EQ(HlsRestarts::onlyVariant("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv/m.m3u8\n", "http://h/l/master.m3u8"),
              "http://h/l/v/m.m3u8");
    EXPECT_EQ(HlsRestarts::onlyVariant("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\na.m3u8\n"
                                       "#EXT-X-STREAM-INF:BANDWIDTH=2\nb.m3u8\n",
                                       "http://h/l/master.m3u8"),
              "");
}

}  // namespace
