/*
 * Exercises the recording painter, which turns each drawing call into one line of text so that
 * tests compare what was drawn as strings. Calls are kept in order: lines() gives them one by one,
 * text() joins them with a newline after each, and clear() empties the record. Numbers go through
 * describe, which rounds to at most three decimals and drops trailing zeros. A pixel buffer is
 * recorded with a sum of the bytes its rows hold, or "-" when a plane cannot be read.
 */
#include "platform/gfx/RecordingPainter.h"

#include <numbers>
#include <vector>

using namespace platform;

namespace {

// Builds a path of straight segments through the points. front() is read unconditionally, so the
// vector must hold at least one point.
Path polyline(std::vector<Point> points)
{
    Path path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

}  // namespace

TEST(RecordingPainter, RecordsStrokesWithTheirStateCalls)
{
    RecordingPainter painter;
    painter.save();
    painter.setBlendMode(BlendMode::Clear);
    painter.strokePath(polyline({{10, 10}, {20, 20}, {30.5, 12.25}}),
                       {Color::hex(0xFF0000), 21, LineCap::Round, LineJoin::Round});
    painter.setBlendMode(BlendMode::Normal);
    painter.strokePath(polyline({{0, 0}, {1, 1}}), {});
    painter.restore();
    EXPECT_EQ(painter.text(),
              "save\n"
              "blend clear\n"
              "stroke width=21 cap=round join=round color=#FF0000FF path=M10,10 L20,20 L30.5,12.25\n"
              "blend normal\n"
              "stroke width=1 cap=butt join=miter color=#000000FF path=M0,0 L1,1\n"
              "restore\n");
    // Empties the record so the same painter can be reused; lines() is then empty.
    painter.clear();
    EXPECT_TRUE(painter.lines().empty());
}

TEST(RecordingPainter, RecordsTransformsClipsAndFills)
{
    RecordingPainter painter;
    painter.translate(160, -20);
    painter.scale(2, 0.5);
    // Recorded as 1.571 because describe rounds pi/2 to three decimals.
    painter.rotate(std::numbers::pi / 2);
    painter.clipRect({0, 0, 320, 44});
    // The rect {1, 2, 3, 4} is recorded as a closed path to x 1+3=4 and y 2+4=6. Component 242 is
    // F2, and alpha 0.5 becomes 0.5*255=127.5, rounded to 128, which is 80 in hex.
    painter.fillRect({1, 2, 3, 4}, Color::rgb(242, 242, 242, 0.5));

    Path shape;
    shape.moveTo(0, 0);
    shape.curveTo({1, 2}, {3, 4}, {5, 6});
    // Recorded as centre, radius, start..end angles and direction: pi becomes 3.142, and false is
    // written as ccw.
    shape.arc({50, 50}, 10, 0, std::numbers::pi, false);
    shape.close();
    // A fully clear colour is written as #00000000.
    painter.fillPath(shape, Color::clear());

    EXPECT_EQ(painter.lines(), (std::vector<std::string>{
                                   "translate 160,-20",
                                   "scale 2,0.5",
                                   "rotate 1.571",
                                   "clip 0,0,320,44",
                                   "fill color=#F2F2F280 path=M1,2 L4,2 L4,6 L1,6 Z",
                                   "fill color=#00000000 path=M0,0 C1,2 3,4 5,6 A50,50 r=10 0..3.142 ccw Z",
                               }));
}

TEST(RecordingPainter, RecordsTextAndImages)
{
    RecordingPainter painter;
    // Each text line quotes the string and writes the font as family, then bold or italic for
    // system fonts, then size.
    painter.drawText("登录", Font::boldSystem(16), Color::white(), {0, 0, 100, 20}, TextAlignment::Center);
    // The quote marks and the newline inside the text are escaped as \" and \n, so each call stays
    // on one recorded line.
    painter.drawText("say \"hi\"\nnow", Font::named("方正兰亭纤黑_GBK", 12), Color::hex(0x45B035), {5, 6, 7, 8},
                     TextAlignment::Right);
    // An empty string and a default rect {} still give a line, written as "" and 0,0,0,0.
    painter.drawText("", Font::italicSystem(9.5), Color::black(), {}, TextAlignment::Left);
    painter.drawImage("navi_back", {0, 7, 30, 30});
    // A stretchable image records its caps in the order given, before the target rect.
    painter.drawStretchableImage("bubble", {10, 20, 10, 21}, {0, 0, 200, 64});
    EXPECT_EQ(painter.lines(),
              (std::vector<std::string>{
                  "text \"登录\" font=system bold 16 color=#FFFFFFFF rect=0,0,100,20 align=center",
                  "text \"say \\\"hi\\\"\\nnow\" font=方正兰亭纤黑_GBK 12 color=#45B035FF rect=5,6,7,8 align=right",
                  "text \"\" font=system italic 9.5 color=#000000FF rect=0,0,0,0 align=left",
                  "image \"navi_back\" rect=0,7,30,30",
                  "image \"bubble\" caps=10,20,10,21 rect=0,0,200,64",
              }));
}

TEST(RecordingPainter, WritesNumbersShortly)
{
    struct Case {
        double number;
        const char* text;
    };
    // -0.0001 rounds to zero and is written without a sign. 0.1 + 0.2 prints 0.3 despite its
    // floating-point error, and 1e9 is written in full with no exponent.
    for (const Case& c : std::vector<Case>{{10, "10"},
                                           {10.5, "10.5"},
                                           {1.0 / 3, "0.333"},
                                           {-2.0 / 3, "-0.667"},
                                           {-0.0001, "0"},
                                           {1e9, "1000000000"},
                                           {0.1 + 0.2, "0.3"}}) {
        // Streaming the number names the failing case in the message.
        EXPECT_EQ(RecordingPainter::describe(c.number), c.text) << c.number;
    }
}

TEST(RecordingPainter, PixelSumsTellFramesApartAndIgnoreRowPadding)
{
    // A 2x2 RGB frame, once packed and once with 2 bytes of padding per row.
    const std::vector<uint8_t> packed = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each 2-pixel RGB row holds 6 bytes, and here 2 padding bytes follow each row, making the
    // stride 8. The padding differs from row to row (EE, then FF) and must not change the sum.
    const std::vector<uint8_t> padded = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xFF, 0xFF};
    std::vector<uint8_t> changed = packed;
    // Alters one byte of the last pixel, so this frame's sum must differ from the packed one.
    changed[11] = 13;

    auto line = [](const std::vector<uint8_t>& bytes, int stride) {
        RecordingPainter painter;
        // RGB24 reads only the first plane and its stride; the other planes are null with stride
        // 0.
        PixelBuffer rgb{PixelFormat::RGB24, 2, 2, {bytes.data(), nullptr, nullptr}, {stride, 0, 0}};
        painter.drawPixels(rgb, {0, 0, 320, 240});
        return painter.lines().at(0);
    };
    // The first 34 characters run up to and including the space before the sum, so the prefix is
    // checked apart from the checksum.
    EXPECT_EQ(line(packed, 6).substr(0, 34), "pixels rgb24 2x2 rect=0,0,320,240 ");
    EXPECT_EQ(line(packed, 6), line(padded, 8));
    EXPECT_NE(line(packed, 6), line(changed, 6));
    // A 2-pixel RGB row needs 2*3=6 bytes, so a stride of 4 cannot hold it and the sum is written
    // as "-".
    EXPECT_EQ(line(packed, 4), "pixels rgb24 2x2 rect=0,0,320,240 sum=-");  // stride shorter than a row
}

TEST(RecordingPainter, RecordsPlanarFrames)
{
    // 3x3 luma; chroma planes are 2x2 (half, rounded up).
    const std::vector<uint8_t> y(9, 16), u(4, 128), v(4, 128);
    std::vector<uint8_t> otherV = v;
    // Changes one sample in the V plane only, so the sum must cover the chroma planes as well as
    // luma.
    otherV[3] = 100;
    auto line = [&](const std::vector<uint8_t>& vPlane) {
        RecordingPainter painter;
        // Luma is 3x3 with stride 3; each chroma plane is (3+1)/2 = 2 samples a side with stride
        // 2.
        PixelBuffer frame{PixelFormat::YUV420P, 3, 3, {y.data(), u.data(), vPlane.data()}, {3, 2, 2}};
        painter.drawPixels(frame, {0, 0, 3, 3});
        return painter.lines().at(0);
    };
    EXPECT_EQ(line(v).substr(0, 31), "pixels yuv420 3x3 rect=0,0,3,3 ");
    EXPECT_NE(line(v), line(otherV));

    RecordingPainter painter;
    // A null V plane cannot be summed, so the line ends in "sum=-", and the default rect is
    // written as 0,0,0,0.
    painter.drawPixels(PixelBuffer{PixelFormat::YUV420P, 3, 3, {y.data(), u.data(), nullptr}, {3, 2, 2}}, {});
    EXPECT_EQ(painter.lines().at(0), "pixels yuv420 3x3 rect=0,0,0,0 sum=-");
}
