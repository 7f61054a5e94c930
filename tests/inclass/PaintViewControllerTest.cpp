// The whiteboard as the classroom sees it: each action's message, pictures placed (in pixels) and
// sent, cancelled touches, the panels, the toolbar's toggle, and actions replayed on a canvas.
#include "inclass/PaintView.h"
#include "inclass/PaintViewController.h"
#include "inclass/paintDelegate.h"
#include "platform/base/Base64.h"
#include "platform/base/FileIo.h"
#include "platform/base/TempFolder.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PixelImageView.h"

#include "WhiteboardHarness.h"

#include <cstdlib>

using namespace platform;

namespace {

// Each test gets a fresh whiteboard as the window's root. Messages the board sends are read back
// through the harness's actions and actionsAfterFlush.
class PaintViewControllerTest : public WhiteboardHarness {
protected:
    void SetUp() override
    {
        WhiteboardHarness::SetUp();
        // Opens with an empty Value, so messages carry the plain envelope built by plain() below.
        open(Value());
    }

    void open(const Value& resource)
    {
        board = InterfaceResource::main().instantiate<PaintViewController>("PaintViewController");
        ASSERT_NE(board, nullptr);
        board->setDictResource(resource);
        window->setRootViewController(board);
        // Lays out the window so that frames exist before any touch is simulated.
        Window::layoutAll();
    }

    static PixelImageRef picture(int width, int height)
    {
        // A solid picture with every channel 200, three bytes per pixel. The size_t cast keeps
        // width * height * 3 from overflowing int.
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 200);
        return std::make_shared<PixelImage>(width, height, std::move(rgb));
    }

    // Left half one colour, right half the other.
    static PixelImageRef halves(int width, int height, Color left, Color right)
    {
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // For width 800, columns 0 to 399 take left and 400 to 799 take right.
                Color c = x < width / 2 ? left : right;
                rgb.insert(rgb.end(), {c.r, c.g, c.b});
            }
        return std::make_shared<PixelImage>(width, height, std::move(rgb));
    }

    void pick(int width, int height)
    {
        board->didPickPicture(picture(width, height));
        // Advances simulated time half a second after the pick, before any check.
        advance(0.5);
    }

public:
    std::shared_ptr<PaintViewController> board;
};

// Builds the INFO a stroke is expected to carry: action 5, its trajectory, an empty serBitmap and
// a 568 by 320 view.
Value stroke(int colour, const char* mode, std::vector<std::string> points, int width)
{
    Value list = Value::array();
    for (auto& p : points) list.append(p);
    return Value::dict({{"action", 5},
                        {"trajectory", Value::dict({{"colorHex", colour},
                                                    {"lineMode", mode},
                                                    {"serPointFs", list},
                                                    {"trajectoryWidth", width}})},
                        {"serBitmap", ""},
                        {"viewWidth", 568},
                        {"viewHeight", 320}});
}

Value plain(const Value& info)
{
    // Wraps INFO in the envelope a board sends without a resource: STATUS "0", FLAG "1", an empty
    // SUBJECT.
    return Value::dict({{"STATUS", "0"}, {"FLAG", "1"}, {"SUBJECT", Value::dict()}, {"INFO", info}});
}

TEST_F(PaintViewControllerTest, EachActionGoesOutAsOneMessage)
{
    struct Case {
        std::string name;
        std::function<void(PaintViewControllerTest&)> act;
        Value info;
    };
    // 100.333..., expected back as "100.33333333333333": all the digits a double holds, not
    // rounded to a few places.
    const double third = 100 + 1.0 / 3;
    // The eraser sends colour 6, "erase_line" and width 20. Picking red afterwards restores colour
    // 5 and "default_line" but keeps width 20. Undo on an empty canvas still sends action 1.
    const std::vector<Case> cases = {
        {"tap", [](auto&) { UserInput::tap({120.5, 88}); },
         stroke(5, "default_line", {"{120.5, 88}", "{120.5, 88}"}, 2)},
        {"third", [third](auto&) { UserInput::tap({third, 88}); },
         stroke(5, "default_line", {"{100.33333333333333, 88}", "{100.33333333333333, 88}"}, 2)},
        {"eraser", [](auto& t) { UserInput::tap(*t.board->eraseBt()); UserInput::tap({120.5, 88}); },
         stroke(6, "erase_line", {"{120.5, 88}", "{120.5, 88}"}, 20)},
        {"eraser then red",
         [](auto& t) {
             UserInput::tap(*t.board->eraseBt());
             UserInput::tap(*ViewQuery::findText("红"));
             UserInput::tap({120.5, 88});
         },
         stroke(5, "default_line", {"{120.5, 88}", "{120.5, 88}"}, 20)},
        {"undo on empty", [](auto&) { UserInput::tap(*ViewQuery::findText("撤销")); }, Value::dict({{"action", 1}})},
        {"redo", [](auto&) { UserInput::tap(*ViewQuery::findText("恢复")); }, Value::dict({{"action", 2}})},
        {"clear", [](auto& t) { UserInput::tap(*t.board->deleteBt()); }, Value::dict({{"action", 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board per case, so the eraser or colour of one case does not leak into the next.
        open(Value());
        // Counts what was sent before acting, so exactly one new message is checked.
        size_t before = actions().size();
        c.act(*this);
        auto all = actionsAfterFlush();
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back(), plain(c.info)) << JsonCodec::serialize(all.back());
    }
}

TEST_F(PaintViewControllerTest, WithAResourceMessageTheActionRidesOnIt)
{
    Value record = Value::dict({{"name", "lesson.pdf"}, {"pageNo", 3}});
    Value resource = Value::dict({{"STATUS", "0"}, {"FLAG", "2"}, {"SUBJECT", record}});
    open(resource);
    // The record is changed after open, and both messages must carry pageNo 4. The subject sent
    // must therefore be the record as it stands when sending.
    record.set("pageNo", 4);
    UserInput::tap({120.5, 88});
    pick(800, 600);
    UserInput::tap({500, 60});
    auto all = actionsAfterFlush();
    // Two messages: the stroke and the picture (action 4). The tap that ends placing adds no
    // stroke.
    ASSERT_EQ(all.size(), 2u);
    for (const Value& message : all) {
        EXPECT_EQ(message["FLAG"].toText(), "2");
        EXPECT_EQ(message["SUBJECT"]["pageNo"].toInt(), 4);
        // With a resource there is no "id", unlike the "1080" of a plain picture message.
        EXPECT_TRUE(message["id"].isAbsent());
    }
    EXPECT_EQ(all[1]["INFO"]["action"].toInt(), 4);
}

TEST_F(PaintViewControllerTest, APlacedPictureGoesOutWithItsFrameOnTheFirstTouchOutside)
{
    pick(800, 600);
    ASSERT_TRUE(board->isPlacing());
    // An 800 by 600 picture is shown at half size, 400 by 300, at (40, 200).
    EXPECT_EQ(board->pickImage()->frame(), (Rect{40, 200, 400, 300}));
    // (100, 250) lies inside the frame, which spans x 40 to 440 and y 200 to 500, so the touch
    // sends nothing.
    UserInput::tap({100, 250});
    EXPECT_TRUE(actionsAfterFlush().empty());
    UserInput::tap({500, 60});
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["id"].toText(), "1080");
    const Value& info = all[0]["INFO"];
    EXPECT_EQ(info["trajectory"].toText(), "");
    const Value& bitmap = info["serBitmap"];
    EXPECT_EQ(bitmap["startX"].toDouble(), 40);
    EXPECT_EQ(bitmap["startY"].toDouble(), 200);
    EXPECT_EQ(bitmap["bitmapWidth"].toDouble(), 400);
    EXPECT_EQ(bitmap["bitmapHeight"].toDouble(), 300);
    std::string base64 = bitmap["bitmapBase64"].toText();
    // Lines of 64 joined by CR LF, the last one no longer.
    size_t lines = 0, at = 0;
    // Each segment ending in CR LF must be exactly 64 characters. Afterwards at points just past
    // the last CR LF.
    for (size_t end; (end = base64.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
        EXPECT_EQ(end - at, 64u);
    EXPECT_GT(lines, 0u);
    EXPECT_LE(base64.size() - at, 64u);
    auto jpeg = base64Decode(base64);
    ASSERT_TRUE(jpeg);
    auto probed = probeImage(*jpeg);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->format, "jpeg");
    EXPECT_EQ(probed->width, 800);
    // The picture goes out at its full 800 by 600 pixels, not at the 400 by 300 it is shown.
    EXPECT_EQ(probed->height, 600);
    EXPECT_FALSE(board->isPlacing());
    EXPECT_EQ(board->pickImage()->superview(), nullptr);
    // The touch that ended placing drew nothing.
    EXPECT_TRUE(board->paintView()->myallline().empty());
}

// The picture being placed shows the photo itself, filling its frame (40, 200, 400 wide; the
// toolbar covers it from y 276).
TEST_F(PaintViewControllerTest, ThePictureBeingPlacedShowsThePhotosPixels)
{
    const Color left = Color::rgb(30, 140, 60), right = Color::rgb(20, 60, 200);
    board->didPickPicture(halves(800, 600, left, right));
    advance(0.5);
    ASSERT_TRUE(board->isPlacing());
    Snapshot placing = Snapshot::ofWindow(*window);
    // Rows up to 270 stay above the toolbar at 276. x 235 and 245 straddle 240, the frame's middle
    // (40 + 400 / 2).
    for (double y : {205.0, 240.0, 270.0}) {
        EXPECT_EQ(placing.pixelAt({45, y}), left) << y;
        EXPECT_EQ(placing.pixelAt({235, y}), left) << y;
        EXPECT_EQ(placing.pixelAt({245, y}), right) << y;
        EXPECT_EQ(placing.pixelAt({435, y}), right) << y;
    }
    // Nothing of it beside the frame.
    EXPECT_NE(placing.pixelAt({35, 260}), left);
    EXPECT_NE(placing.pixelAt({445, 260}), right);
}

// Through the sheet and the picker as the teacher does it: a wide photo is placed and sent
// 960 pixels wide, its frame keeping the proportions.
TEST_F(PaintViewControllerTest, APhotoFromThePickerIsSentAtMost960Wide)
{
    TempFolder folder;
    // A 1920 by 1080 JPEG at quality 90 in the folder the picker lists.
    ASSERT_TRUE(FileIo::writeAtomically(folder / "photo.jpg", ImageCodec::encodeJpeg(*picture(1920, 1080), 90), false));
    ImagePicker::setPicturesFolder(folder.path());
    UserInput::tap(*ViewQuery::findText("图片"));
    advance(ActionSheet::kSlideDuration);
    View* library = ViewQuery::findText("相册");
    ASSERT_NE(library, nullptr);
    UserInput::tap(*library);
    advance(1);
    auto thumbnails = ViewQuery::allOfClass("PixelImageView");
    ASSERT_EQ(thumbnails.size(), 1u);
    UserInput::tap(*thumbnails[0]);
    advance(1);
    // Clears the picker's folder so later tests do not see this photo.
    ImagePicker::setPicturesFolder({});
    ASSERT_TRUE(board->isPlacing());
    ASSERT_NE(board->tempImage(), nullptr);
    // 1920 by 1080 halves to 960 by 540. The 400-wide frame then gets 400 * 540 / 960 = 225 high.
    EXPECT_EQ(board->tempImage()->width(), 960);
    EXPECT_EQ(board->tempImage()->height(), 540);
    EXPECT_EQ(board->pickImage()->frame(), (Rect{40, 200, 400, 225}));
    UserInput::tap({540, 40});
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 1u);
    auto jpeg = base64Decode(all[0]["INFO"]["serBitmap"]["bitmapBase64"].toText());
    ASSERT_TRUE(jpeg);
    auto probed = probeImage(*jpeg);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->width, 960);
    EXPECT_EQ(probed->height, 540);
}

TEST_F(PaintViewControllerTest, AMovedAndPinchedPictureSendsItsNewFrame)
{
    pick(800, 600);
    pick(800, 600);   // the same picture view again: still one pan and one pinch
    // The drag moves the picture by (+50, -20): (40, 200) becomes (90, 180).
    UserInput::drag({100, 250}, {150, 230});
    EXPECT_EQ(board->pickImage()->frame(), (Rect{90, 180, 400, 300}));
    // Halving gives 200 by 150. x 190 keeps the centre at x 290 (90 + 400 / 2 = 190 + 200 / 2).
    UserInput::pinch({150, 230}, 0.5);
    Rect frame = board->pickImage()->frame();
    EXPECT_NEAR(frame.width, 200, 1e-9);
    EXPECT_NEAR(frame.height, 150, 1e-9);
    EXPECT_NEAR(frame.x, 190, 1e-9);
    UserInput::tap({540, 40});
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 1u);
    const Value& bitmap = all[0]["INFO"]["serBitmap"];
    // Compared as float, the precision the sent frame is expected to have.
    EXPECT_EQ(bitmap["startX"].toDouble(), static_cast<float>(frame.x));
    EXPECT_EQ(bitmap["startY"].toDouble(), static_cast<float>(frame.y));
    EXPECT_EQ(bitmap["bitmapWidth"].toDouble(), 200);
}

TEST_F(PaintViewControllerTest, APictureGoesOutAtMostOnceAndNeverAfterAClear)
{
    pick(800, 600);
    // The second pick replaces the first picture rather than adding one, leaving one subview.
    pick(400, 400);
    EXPECT_EQ(board->paintView()->subviews().size(), 1u);
    // The first tap ends placing and sends the picture, with the second picture's 400 as its
    // height. The second tap just draws a stroke.
    UserInput::tap({500, 60});
    UserInput::tap({500, 60});
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["INFO"]["action"].toInt(), 4);
    EXPECT_EQ(all[0]["INFO"]["serBitmap"]["bitmapHeight"].toDouble(), 400);
    EXPECT_EQ(all[1]["INFO"]["action"].toInt(), 5);

    pick(800, 600);
    // A clear while placing drops the picture, so the next tap sends only a stroke. The 4 below
    // includes the 2 earlier messages.
    UserInput::tap(*board->deleteBt());
    EXPECT_FALSE(board->isPlacing());
    UserInput::tap({500, 60});
    all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2]["INFO"]["action"].toInt(), 3);
    EXPECT_EQ(all[3]["INFO"]["action"].toInt(), 5);
}

TEST_F(PaintViewControllerTest, ACancelledTouchLeavesNoTrace)
{
    // Sequence: stroke, undo, then a pressed touch that is cancelled, redo, stroke. Four messages
    // are expected; the cancelled touch sends none. The first stroke comes back through redo.
    UserInput::tap({30, 30});
    UserInput::tap(*ViewQuery::findText("撤销"));
    UserInput::press({200, 100});
    UserInput::move({205, 100});
    UserInput::cancel();
    UserInput::tap(*ViewQuery::findText("恢复"));
    UserInput::tap({50, 60});
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3]["INFO"]["trajectory"]["serPointFs"], Value::array({"{50, 60}", "{50, 60}"}));
    const PaintView& canvas = *board->paintView();
    ASSERT_EQ(canvas.myallline().size(), 2u);
    EXPECT_EQ(canvas.myallColor().size(), 2u);
    EXPECT_EQ(canvas.myallline()[0].front(), (Point{30, 30}));
}

TEST_F(PaintViewControllerTest, OnePanelAtATimeClosedByATouchOnTheCanvas)
{
    UserInput::tap(*board->colorBt());
    ASSERT_NE(board->colorView(), nullptr);
    EXPECT_TRUE(board->colorView()->isShownOnScreen());
    // Kept whole inside the landscape screen.
    Rect panel = board->colorView()->frame();
    // 99 by 141, checked to lie within the 568-wide landscape screen.
    EXPECT_EQ(panel.size(), (Size{99, 141}));
    EXPECT_LE(panel.maxX(), 568);
    EXPECT_GE(panel.y, 0);
    // Opening the width panel closes the colour panel.
    UserInput::tap(*board->widthBt());
    EXPECT_EQ(board->colorView(), nullptr);
    ASSERT_NE(board->widthView(), nullptr);
    // The width panel's middle button sets 5.
    UserInput::tap(*board->widthView()->subviews()[2]);
    EXPECT_EQ(board->SegmentWidth(), 5);
    // A touch on the canvas closes the open panel and deselects its button.
    UserInput::tap({300, 100});
    EXPECT_EQ(board->widthView(), nullptr);
    EXPECT_FALSE(board->widthBt()->isSelected());
}

// Counts showViewsAndBtn calls, the closes the board asks of its delegate.
class ClosingPage : public paintDelegate {
public:
    void showViewsAndBtn() override { ++closes; }
    int closes = 0;
};

// showToolBar(true) closes as a press on a toggle not selected does, showToolBar(false) shows
// the toolbar as a press on a selected one does; the toggle ends the other way round.
TEST_F(PaintViewControllerTest, ShowToolBarPressesTheToggleSetOppositeToItsArgument)
{
    ClosingPage page;
    board->setDelegate(&page);
    struct Step {
        bool show;
        bool toolbarHidden;
        int closes;
        bool selectedAfter;
    };
    // Traced: true hides the toolbar and calls close (1). false shows it with no close. Two
    // further trues close again (2, then 3), so a repeated true is not ignored.
    const Step steps[] = {
        {true, true, 1, true}, {false, false, 1, false}, {true, true, 2, true}, {true, true, 3, true}};
    for (const Step& step : steps) {
        board->showToolBar(step.show);
        EXPECT_EQ(board->backView()->isHidden(), step.toolbarHidden) << step.show;
        EXPECT_EQ(page.closes, step.closes) << step.show;
        EXPECT_EQ(board->openBt()->isSelected(), step.selectedAfter) << step.show;
    }
    EXPECT_TRUE(actionsAfterFlush().empty());
}

// What one whiteboard sent, replayed on another, gives the same canvas, and sends nothing.
TEST_F(PaintViewControllerTest, ReplayedActionsRebuildTheSendersCanvas)
{
    // Seven messages follow. Drawn: a stroke and an erase stroke. Then undo, redo, a black stroke,
    // undo, and the picture sent by the tap at (500, 60). The drag at (100, 250) lies inside the
    // picture's frame, so it moves the picture and draws nothing.
    UserInput::drag({100, 100}, {200, 120});
    UserInput::tap(*board->eraseBt());
    UserInput::drag({120, 90}, {150, 140});
    UserInput::tap(*ViewQuery::findText("撤销"));
    UserInput::tap(*ViewQuery::findText("恢复"));
    UserInput::tap(*ViewQuery::findText("黑"));
    UserInput::drag({300, 50}, {330.25, 60.5});
    UserInput::tap(*ViewQuery::findText("撤销"));
    const Color left = Color::rgb(30, 140, 60), right = Color::rgb(20, 60, 200);
    board->didPickPicture(halves(400, 300, left, right));
    advance(0.5);
    UserInput::drag({100, 250}, {150, 230});
    UserInput::tap({500, 60});
    const PaintView& sender = *board->paintView();
    auto sent = actionsAfterFlush();
    ASSERT_EQ(sent.size(), 7u);

    auto replaying = InterfaceResource::main().instantiate<PaintViewController>("PaintViewController");
    window->setRootViewController(replaying);
    Window::layoutAll();
    for (const Value& message : sent) {
        // Only INFO is replayed, as a receiving board would take it from each message.
        replaying->setInfoDic(message["INFO"]);
        replaying->showWhiteBoardDetail();
    }
    const PaintView& canvas = *replaying->paintView();
    EXPECT_EQ(canvas.myallline(), sender.myallline());
    // The two strokes left after the undo: pen colour 5, then eraser colour 6.
    EXPECT_EQ(canvas.myallColor(), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(canvas.myallColor(), sender.myallColor());
    EXPECT_EQ(canvas.myallwidth(), sender.myallwidth());
    EXPECT_EQ(canvas.redoCount(), sender.redoCount());
    // The count is unchanged, so replaying sends nothing.
    EXPECT_EQ(actionsAfterFlush().size(), sent.size());

    // The picture lies in the canvas at the frame it went out with, showing its pixels.
    auto pictures = ViewQuery::allOfClass("PixelImageView");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->superview(), replaying->paintView());
    // A 400 by 300 picture is placed at full size, so its frame is (40, 200) moved by (+50, -20).
    EXPECT_EQ(pictures[0]->frame(), (Rect{90, 180, 400, 300}));
    Snapshot shown = Snapshot::ofWindow(*window);
    // JPEG at quality 0.6 keeps flat colours close.
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16;
    };
    // x 100 falls in the left half of 90 to 490, and x 480 in the right.
    EXPECT_TRUE(near(shown.pixelAt({100, 200}), left));
    EXPECT_TRUE(near(shown.pixelAt({480, 200}), right));

    // A clear keeps the redo steps; redo after it brings back the stroke undone last.
    for (int action : {3, 2}) {
        replaying->setInfoDic(Value::dict({{"action", action}}));
        replaying->showWhiteBoardDetail();
    }
    ASSERT_EQ(canvas.myallline().size(), 1u);
    EXPECT_EQ(canvas.myallline()[0].front(), (Point{300, 50}));
    EXPECT_EQ(canvas.myallColor(), (std::vector<int32_t>{3}));
}

// A stroke takes its colour from "colorHex" unless its line mode is not the default one, its
// width from "trajectoryWidth", and its points as they are, whatever the sender's screen size.
TEST_F(PaintViewControllerTest, AReplayedStrokeTakesItsPointsUnscaled)
{
    struct Case {
        const char* name;
        int colour;
        const char* mode;
        std::vector<std::string> points;
        int drawnColour;
        std::vector<Point> drawn;
    };
    // The colour is taken only with "default_line"; "erase_line" or an empty mode gives 6. Points
    // from a 1136 by 640 sender are kept as is, so 1000.5 stays beyond the 568-wide canvas.
    // Unreadable points are dropped, and with none left no line or colour is added.
    const Case cases[] = {
        {"pen", 2, "default_line", {"{10, 20}", "{1000.5, 600.25}"}, 2, {{10, 20}, {1000.5, 600.25}}},
        {"erase mode", 2, "erase_line", {"{10, 20}", "{30, 40}"}, 6, {{10, 20}, {30, 40}}},
        {"no mode", 4, "", {"{10, 20}", "{30, 40}"}, 6, {{10, 20}, {30, 40}}},
        {"a third", 0, "default_line", {"{100.33333333333333, 88}", "{1, 2}"}, 0, {{100 + 1.0 / 3, 88}, {1, 2}}},
        {"unreadable left out", 1, "default_line", {"{5, 6}", "5, 6", "{nan, 1}", "{7, 8}"}, 1, {{5, 6}, {7, 8}}},
        {"none readable", 1, "default_line", {"x"}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(Value());
        Value points = Value::array();
        for (auto& p : c.points) points.append(p);
        board->setInfoDic(Value::dict({{"action", 5},
                                       {"trajectory", Value::dict({{"colorHex", c.colour},
                                                                   {"lineMode", c.mode},
                                                                   {"serPointFs", points},
                                                                   {"trajectoryWidth", 8}})},
                                       {"serBitmap", ""},
                                       {"viewWidth", 1136},
                                       {"viewHeight", 640}}));
        board->showWhiteBoardDetail();
        const PaintView& canvas = *board->paintView();
        if (c.drawn.empty()) {
            EXPECT_TRUE(canvas.myallline().empty());
            EXPECT_TRUE(canvas.myallColor().empty());
            continue;
        }
        ASSERT_EQ(canvas.myallline().size(), 1u);
        EXPECT_EQ(canvas.myallline()[0], c.drawn);
        EXPECT_EQ(canvas.myallColor(), (std::vector<int32_t>{c.drawnColour}));
        // The width comes from "trajectoryWidth", 8, in every case that draws.
        EXPECT_EQ(canvas.myallwidth(), (std::vector<int32_t>{8}));
    }
    // Replayed strokes send nothing.
    EXPECT_TRUE(actionsAfterFlush().empty());
}

}  // namespace
