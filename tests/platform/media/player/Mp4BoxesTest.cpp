// A fragmented MP4 stream read box by box, fed in randomly split pieces: the movie box's tracks and
// timescales are found, every fragment's decode time moved, and every other byte passed as it came.
#include "platform/media/player/Mp4Boxes.h"
#include "platform/media/player/SampleMedia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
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

// An init section given other timescales: its tracks' handlers stay, its timescales become those
// asked for (none asked: as it was), and read with a factor a fragment's default duration and
// composition offsets are scaled while its decode time is moved as asked.
TEST(Mp4BoxesTest, AMovieAndItsFragmentsAreGivenAnotherTimescale)
{
    std::string init = mp4FileBytes(sampleMedia("hls-fmp4-parts/b-init.mp4"));
    std::string movie;
    Mp4Boxes([&](std::string& moov) { movie = moov; }, [](std::string&) {})
        .feed(reinterpret_cast<const uint8_t*>(init.data()), init.size(), &init);
    ASSERT_FALSE(movie.empty());
    EXPECT_EQ(Mp4Boxes::handlers(movie), (std::map<uint32_t, std::string>{{1, "vide"}, {2, "soun"}}));
    const size_t size = movie.size();
    Mp4Boxes::retimeMovie(movie, [](uint32_t track) { return track == 1 ? 15360u : 0u; });
    EXPECT_EQ(movie.size(), size);
    EXPECT_EQ(Mp4Boxes::timescales(movie), (std::map<uint32_t, uint32_t>{{1, 15360}, {2, 48000}}));

    const std::string segment = mp4FileBytes(sampleMedia("hls-fmp4-parts/b-0.m4s"));
    auto fragmentOf = [](const std::string& bytes, double factor) {
        std::string fragment;
        Mp4Boxes boxes([](std::string&) {}, [&](std::string& moof) {
            Mp4Boxes::retime(
                moof, [](uint32_t, uint64_t time) { return time; }, [&](uint32_t track) { return track == 1 ? factor : 1; });
            fragment = moof;
        });
        std::string out;
        boxes.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out);
        return fragment;
    };
    const std::string plain = fragmentOf(segment, 1);
    const std::string scaled = fragmentOf(segment, 1.2);
    ASSERT_EQ(plain.size(), scaled.size());
    // The pictures' default duration (512 at 25 a second) and their offsets (multiples of 512).
    const std::string was = std::string("\x00\x00\x02\x00", 4), now = std::string("\x00\x00\x02\x66", 4);
    EXPECT_NE(plain.find(was), std::string::npos);
    EXPECT_NE(scaled.find(now), std::string::npos) << "512 became 614";
    EXPECT_NE(plain, scaled);
}

// The parameter sets of a movie's picture track are those of its sample description's avcC box
// (two parts at two sizes: each its own); a movie cut short anywhere gives them whole or not at all.
TEST(Mp4BoxesTest, FindsThePictureTracksParameterSets)
{
    std::map<std::string, std::string> setups;
    for (const char* name : {"hls-fmp4-rates/c-init.mp4", "hls-fmp4-rates/b-init.mp4"}) {
        SCOPED_TRACE(name);
        const std::string init = mp4FileBytes(sampleMedia(name));
        std::string movie;
        std::string out;
        Mp4Boxes([&](std::string& moov) { movie = moov; }, [](std::string&) {})
            .feed(reinterpret_cast<const uint8_t*>(init.data()), init.size(), &out);
        ASSERT_FALSE(movie.empty());
        const size_t box = init.find("avcC");
        ASSERT_NE(box, std::string::npos);
        const size_t size = static_cast<uint8_t>(init[box - 2]) << 8 | static_cast<uint8_t>(init[box - 1]);
        const std::string expected = init.substr(box + 4, size - 8);
        ASSERT_GT(expected.size(), 8u);
        EXPECT_EQ(expected[0], 1) << "an AVC decoder configuration record";
        EXPECT_EQ(Mp4Boxes::pictureSetup(movie), expected);
        setups[name] = expected;
        // Its box stated as of a large size too small for the large size's own field: none.
        std::string shortBox = movie;
        const size_t at = shortBox.find("avcC") - 4;
        shortBox.replace(at, 4, std::string("\0\0\0\x01", 4));
        shortBox.replace(at + 8, 8, std::string("\0\0\0\0\0\0\0\x0c", 8));
        EXPECT_EQ(Mp4Boxes::pictureSetup(shortBox), "");
        for (size_t length = 0; length < movie.size(); ++length) {
            const std::string found = Mp4Boxes::pictureSetup(movie.substr(0, std::max<size_t>(length, 8)));
            ASSERT_TRUE(found.empty() || found == expected) << length;
        }
    }
    EXPECT_NE(setups["hls-fmp4-rates/c-init.mp4"], setups["hls-fmp4-rates/b-init.mp4"]);
    EXPECT_EQ(Mp4Boxes::pictureSetup(std::string("\0\0\0\x08moov", 8)), "");
}

}  // namespace
