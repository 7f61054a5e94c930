// A fragmented MP4 stream read box by box, fed in randomly split pieces: the movie box's tracks and
// timescales are found, every fragment's decode time moved, and every other byte passed as it came.
#include "platform/media/player/Mp4Boxes.h"
#include "platform/media/player/SampleMedia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace platform;

namespace {

std::string mp4FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Mp4BoxesTest, FindsTimescalesAndMovesEachFragmentsTimeWhateverThePieces)
{
    // The lesson's init section and first two segments: H.264 at 12800 a second, AAC at 48000.
    const std::string init = mp4FileBytes(sampleMedia("hls-fmp4-parts/b-init.mp4"));
    const std::string segments =
        mp4FileBytes(sampleMedia("hls-fmp4-parts/b-0.m4s")) + mp4FileBytes(sampleMedia("hls-fmp4-parts/b-1.m4s"));
    ASSERT_FALSE(init.empty() || segments.empty());
    const std::string stream = init + segments;
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::map<uint32_t, uint32_t> scales;
        std::vector<std::pair<uint32_t, uint64_t>> times;
        Mp4Boxes boxes([&](std::string& moov) { scales = Mp4Boxes::timescales(moov); },
                       [&](std::string& moof) {
                           Mp4Boxes::retime(moof, [&](uint32_t track, uint64_t time) {
                               times.emplace_back(track, time);
                               return time + 1000;
                           });
                       });
        std::string out;
        for (size_t at = 0; at < stream.size();) {
            const size_t piece = std::min<size_t>(stream.size() - at, 1 + random() % (round < 10 ? 16 : 70000));
            boxes.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at, piece, &out);
            at += piece;
        }
        EXPECT_EQ(scales, (std::map<uint32_t, uint32_t>{{1, 12800}, {2, 48000}}));
        ASSERT_EQ(times.size(), 4u) << "a fragment a segment, a track fragment a track";
        EXPECT_EQ(times[0], std::make_pair(1u, uint64_t{0}));
        EXPECT_EQ(times[2], std::make_pair(1u, uint64_t{4 * 12800}));
        ASSERT_EQ(out.size(), stream.size());
        size_t changed = 0;
        for (size_t i = 0; i < out.size(); ++i) changed += out[i] != stream[i];
        EXPECT_GE(changed, 4u);
        EXPECT_LE(changed, 4u * 2) << "only the decode times' low bytes";
        // Read again, the moved times come back 1000 on.
        std::vector<std::pair<uint32_t, uint64_t>> again;
        Mp4Boxes reread([](std::string&) {}, [&](std::string& moof) {
            Mp4Boxes::retime(moof, [&](uint32_t track, uint64_t time) {
                again.emplace_back(track, time);
                return time;
            });
        });
        std::string copy;
        reread.feed(reinterpret_cast<const uint8_t*>(out.data()), out.size(), &copy);
        ASSERT_EQ(again.size(), times.size());
        for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(again[i].second, times[i].second + 1000);
    }
}

}  // namespace
