/*
 * Decodes the first pictures of sample clips, hands each one to a VideoSurface with render, draws
 * the surface onto a Snapshot's painter, and then checks two things: the ScaledPixels the surface
 * drew from (conversion count, scaler set-ups, pixel size) and the pixels sampled in the snapshot.
 * Every test renders a frame before it draws, and reads drawnPicture only after a draw. The cases
 * cover reuse across redraws, content modes, grey ranges, a rotated painter and frames that change
 * size along the way.
 */
#include "platform/ui/VideoSurface.h"

#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/SampleMedia.h"
#include "platform/gfx/ScaledPixels.h"
#include "platform/render/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Opens the clip and calls decodeFrames(0.1) up to 100 times, keeping only video frames. It stops
// once it has count pictures or reaches end of file. A shortfall is reported, but what was decoded
// is still returned, so callers assert on the size before indexing.
std::vector<std::shared_ptr<VideoFrame>> firstPictures(const std::string& clip, VideoFrameFormat format, size_t count)
{
    MediaDecoder decoder;
    EXPECT_TRUE(decoder.openFile(sampleMedia(clip)));
    decoder.setupVideoFrameFormat(format);
    std::vector<std::shared_ptr<VideoFrame>> pictures;
    for (int guard = 0; guard < 100 && pictures.size() < count && !decoder.isEOF(); ++guard)
        for (auto& frame : decoder.decodeFrames(0.1))
            if (frame->type == MovieFrameType::Video && pictures.size() < count)
                pictures.push_back(std::static_pointer_cast<VideoFrame>(frame));
    EXPECT_EQ(pictures.size(), count);
    return pictures;
}

// dynamic_cast gives nullptr if drawnPicture is null or is not ScaledPixels, so tests assert on it
// before reading its counts.
const ScaledPixels* drawn(const VideoSurface& surface)
{
    return dynamic_cast<const ScaledPixels*>(surface.drawnPicture());
}

// The sync clip's first picture is white, its second black.
TEST(VideoSurfaceTest, TheCairoPainterConvertsEachNewFrameOnceToTheViewsPixels)
{
    // In every case the expected pixel size is the view's width and height doubled. 160x120 gives
    // 320x240. In AspectFill the 100x120 view gives 200x240, not the full scaled picture: a fill
    // scale of 0.5 makes 160x120, doubled to 320x240.
    struct Case {
        VideoFrameFormat format;
        ContentMode mode;
        Size view;
        int pixelWidth, pixelHeight;
    };
    for (const Case& c : std::vector<Case>{{VideoFrameFormat::YUV, ContentMode::AspectFit, {160, 120}, 320, 240},
                                           {VideoFrameFormat::YUV, ContentMode::AspectFill, {100, 120}, 200, 240},
                                           {VideoFrameFormat::RGB, ContentMode::AspectFill, {320, 120}, 640, 240}}) {
        SCOPED_TRACE(testing::Message() << c.view.width << "x" << c.view.height);
        auto pictures = firstPictures("sync.mp4", c.format, 2);
        ASSERT_EQ(pictures.size(), 2u);
        ASSERT_EQ(pictures[0]->format, c.format);
        auto surface = VideoSurface::create({0, 0, c.view.width, c.view.height}, 320, 240);
        surface->setContentMode(c.mode);
        Snapshot snapshot(c.view);
        const Point middle{c.view.width / 2, c.view.height / 2};

        // Two draws after one render must convert only once, because the second draw reuses the
        // ScaledPixels already made.
        surface->render(pictures[0]);
        surface->draw(snapshot.painter(), surface->bounds());
        surface->draw(snapshot.painter(), surface->bounds());
        ASSERT_NE(drawn(*surface), nullptr);
        EXPECT_EQ(drawn(*surface)->conversions(), 1) << "a redraw converts nothing";
        EXPECT_EQ(drawn(*surface)->width(), c.pixelWidth);
        EXPECT_EQ(drawn(*surface)->height(), c.pixelHeight);
        // The first picture is white, so green above 220 both in the middle and at (1, 1) shows
        // the picture covers the view right to its corner.
        EXPECT_GT(snapshot.pixelAt(middle).g, 220);
        EXPECT_GT(snapshot.pixelAt({1, 1}).g, 220) << "the picture reaches the view's edge";

        // The second frame has the same size, so it is converted again but keeps the scaler set up
        // for the first. The middle turns black.
        surface->render(pictures[1]);
        surface->draw(snapshot.painter(), surface->bounds());
        EXPECT_EQ(drawn(*surface)->conversions(), 2);
        EXPECT_EQ(drawn(*surface)->scalerSetUps(), 1) << "a frame of the same size reuses the scaler";
        EXPECT_LT(snapshot.pixelAt(middle).g, 30);

        // render(nullptr) leaves the last picture in place, so the next draw converts nothing.
        surface->render(nullptr);
        surface->draw(snapshot.painter(), surface->bounds());
        EXPECT_EQ(drawn(*surface)->conversions(), 2) << "no new frame, the last picture stays";
    }
}

TEST(VideoSurfaceTest, APaintedSurfaceShowsTheWholePictureInItsFitRectangle)
{
    // Fitting 64x32 into 160x160 scales by 160/64 = 2.5, giving 160x80 centred on rows 40 to 120,
    // converted at 320x160. The point (80, 80) lies inside the picture and (80, 30) lies above it.
    auto pictures = firstPictures("solid-64x32.mp4", VideoFrameFormat::YUV, 1);
    ASSERT_EQ(pictures.size(), 1u);
    auto surface = VideoSurface::create({0, 0, 160, 160}, 64, 32);
    surface->render(pictures[0]);
    Snapshot snapshot({160, 160});
    surface->draw(snapshot.painter(), surface->bounds());
    ASSERT_NE(drawn(*surface), nullptr);
    EXPECT_EQ(drawn(*surface)->width(), 320);
    EXPECT_EQ(drawn(*surface)->height(), 160);
    EXPECT_GT(snapshot.pixelAt({80, 80}).r, 200);
    EXPECT_LT(snapshot.pixelAt({80, 80}).g, 60);
    EXPECT_GT(snapshot.pixelAt({80, 30}).g, 200) << "the snapshot's white is left above the picture";
}

// Scripts wait for a pane's first picture by the surface's state.
TEST(VideoSurfaceTest, TellsWhetherItHasAPictureYet)
{
    // The state text changes on render alone, before any draw.
    auto pictures = firstPictures("solid-64x32.mp4", VideoFrameFormat::YUV, 1);
    ASSERT_EQ(pictures.size(), 1u);
    auto surface = VideoSurface::create({0, 0, 160, 160}, 64, 32);
    EXPECT_EQ(surface->stateText(), "black");
    surface->render(pictures[0]);
    EXPECT_EQ(surface->stateText(), "picture");
}

// Full-range (yuvj420p) and limited-range (yuv420p) greys near black and white are drawn as
// their own value, through the YUV planes and through RGB frames.
TEST(VideoSurfaceTest, GreysOfEitherRangeAreDrawnAsTheirValue)
{
    struct Case {
        const char* clip;
        int value;
    };
    for (const Case& c : std::vector<Case>{{"grey-080808-yuv420p.mp4", 0x08},
                                           {"grey-080808-yuvj420p.mp4", 0x08},
                                           {"grey-F0F0F0-yuv420p.mp4", 0xF0},
                                           {"grey-F0F0F0-yuvj420p.mp4", 0xF0}}) {
        // Each clip is decoded once as YUV planes and once as RGB frames. Every channel of the
        // centre pixel must come within 2 of the grey's value.
        for (VideoFrameFormat format : {VideoFrameFormat::YUV, VideoFrameFormat::RGB}) {
            SCOPED_TRACE(testing::Message() << c.clip << (format == VideoFrameFormat::YUV ? " yuv" : " rgb"));
            auto pictures = firstPictures(c.clip, format, 1);
            ASSERT_EQ(pictures.size(), 1u);
            auto surface = VideoSurface::create({0, 0, 64, 32}, 64, 32);
            surface->render(pictures[0]);
            Snapshot snapshot({64, 32});
            surface->draw(snapshot.painter(), surface->bounds());
            const Color pixel = snapshot.pixelAt({32, 16});
            EXPECT_NEAR(pixel.r, c.value, 2);
            EXPECT_NEAR(pixel.g, c.value, 2);
            EXPECT_NEAR(pixel.b, c.value, 2);
        }
    }
}

// Full screen turns the container a quarter turn: the picture is still made at the view's own
// width and height in device pixels, not with the two swapped and stretched.
TEST(VideoSurfaceTest, AQuarterTurnedViewConvertsToItsTrueDeviceSize)
{
    auto pictures = firstPictures("sync.mp4", VideoFrameFormat::YUV, 1);
    ASSERT_EQ(pictures.size(), 1u);
    // The snapshot is the turned 240x320 box. Moving to its centre, turning, then moving back by
    // half of 320x240 puts the surface's centre on the snapshot's centre. The picture must still
    // be made at 640x480, twice 320x240, and not at 480x640.
    for (double turn : {M_PI / 2, -M_PI / 2}) {
        auto surface = VideoSurface::create({0, 0, 320, 240}, 320, 240);
        surface->render(pictures[0]);
        Snapshot snapshot({240, 320});
        Painter& painter = snapshot.painter();
        painter.save();
        painter.translate(120, 160);
        painter.rotate(turn);
        painter.translate(-160, -120);
        surface->draw(painter, surface->bounds());
        painter.restore();
        ASSERT_NE(drawn(*surface), nullptr);
        EXPECT_EQ(drawn(*surface)->width(), 640) << turn;
        EXPECT_EQ(drawn(*surface)->height(), 480) << turn;
        EXPECT_GT(snapshot.pixelAt({120, 160}).g, 220) << "the white first picture fills the turned view";
    }
}

// A picture whose size changes on the way (4:3 blue, then 16:9 red) is drawn in each frame's own
// shape, not in the box of the size the surface was made with.
TEST(VideoSurfaceTest, APictureThatChangesSizeIsDrawnInItsOwnShape)
{
    // Sixty pictures reach past the size change. The surface is made for 64x48, but each frame's
    // own shape sets the rectangle: 4:3 fits 160x160 as 160x120 at y 20, and 16:9 fits as 160x90
    // at y 35.
    auto pictures = firstPictures("join-size.ts", VideoFrameFormat::YUV, 60);
    ASSERT_EQ(pictures.size(), 60u);
    ASSERT_EQ(pictures.back()->width, 128);
    ASSERT_EQ(pictures.back()->height, 72);
    auto surface = VideoSurface::create({0, 0, 160, 160}, 64, 48);
    Snapshot snapshot({160, 160});
    surface->render(pictures.front());
    surface->draw(snapshot.painter(), surface->bounds());
    EXPECT_EQ(surface->pictureRect(), Rect({0, 20, 160, 120}));
    EXPECT_GT(snapshot.pixelAt({80, 25}).b, 200) << "the 4:3 picture";

    surface->render(pictures.back());
    Snapshot later({160, 160});
    surface->draw(later.painter(), surface->bounds());
    // Row 25 lies inside the first rectangle (rows 20 to 140) but above the second (rows 35 to
    // 125), so that point turns from blue to the snapshot's white.
    EXPECT_EQ(surface->pictureRect(), Rect({0, 35, 160, 90}));
    EXPECT_GT(later.pixelAt({80, 80}).r, 200);
    EXPECT_GT(later.pixelAt({80, 25}).g, 200) << "above the 16:9 picture is the snapshot's white";
    EXPECT_GT(later.pixelAt({80, 25}).r, 200);
}

}  // namespace
