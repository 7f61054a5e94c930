/*
 * Runs the whiteboard overlay: a toolbar over a PaintView, touches that become strokes, and the
 * sending and replay of whiteboard actions. Tool buttons set Segment_, a colour code, and
 * SegmentWidth_, which touchesBegan hands to the canvas. Each touch feeds both the canvas and
 * pointArray_, the point texts that sendStroke sends as action 5 when the finger lifts. Undo, redo
 * and clear send actions 1 to 3 and a placed picture sends action 4. showWhiteBoardDetail replays
 * the same codes from infoDic_ onto the canvas without sending. A picked picture enters a placing
 * mode, marked by a tagged subview of the canvas, until a touch outside it sends it.
 */
#include "inclass/PaintViewController.h"

#include "core/DataUtils.h"
#include "inclass/PaintView.h"
#include "core/SocketData.h"
#include "inclass/paintDelegate.h"
#include "platform/base/Base64.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContinuousGesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PixelImageView.h"

#include <charconv>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {
// Panel buttons: the colour codes by tag, and the pen widths top to bottom.
const char* const kColourImages[][2] = {
    {"colour_yellow", "colour_yellow_select"}, {"colour_pink", "colour_pink_select"},
    {"colour_blue", "colour_blue_select"},     {"colour_black", "colour_black_select"},
    {"colour_green", "colour_green_select"},   {"colour_red", "colour_red_select"},
};
// One pen width: its number becomes the panel button's tag and is read back as SegmentWidth_.
struct PenWidth {
    int width;
    const char* image;
    const char* selected;
};
// Top to bottom 8, 5, 2; the canvas draws each one point wider.
const PenWidth kWidths[] = {{8, "big-pen", "big-pen-selected"}, {5, "normal_pen", "normal-pen-selected"},
                            {2, "small-pen", "small-pen-selected"}};
constexpr int kEraserWidth = 20;

// Numbers other than points travel as 32-bit floats, as the classroom reads them.
Value asFloat(double value) { return Value(static_cast<double>(static_cast<float>(value))); }

// Handlers that test isSelected before calling flip see the state from before the tap.
void flip(Control& control) { control.setSelected(!control.isSelected()); }

// Reads one number of a point text and the separator after it.
bool readCoordinate(const char*& at, const char* end, double& value, char after)
{
    while (at < end && *at == ' ') ++at;
    // Spaces are skipped by hand because from_chars accepts no leading whitespace; isfinite turns
    // away inf and nan.
    auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || !std::isfinite(value)) return false;
    at = next;
    while (at < end && *at == ' ') ++at;
    // The separator must follow the number, after optional spaces; e.g. "1.5 ," reads 1.5 and
    // consumes the comma.
    if (at == end || *at != after) return false;
    ++at;
    return true;
}
}  // namespace

PaintViewController::PaintViewController() = default;
PaintViewController::~PaintViewController() = default;

const ClassInfo& PaintViewController::classInfo()
{
    static const ClassInfo info("PaintViewController", &ViewController::classInfo());
    return info;
}

void PaintViewController::setDelegate(paintDelegate* delegate) { delegate_ = delegate; }

// %.17g writes enough digits for a double to read back exactly through pointFromText; e.g. (0.5,
// 12) becomes "{0.5, 12}".
std::string PaintViewController::pointText(Point point)
{
    char text[96];
    std::snprintf(text, sizeof text, "{%.17g, %.17g}", point.x, point.y);
    return text;
}

// Accepts only "{x, y}" with optional spaces around the numbers. Empty text, a missing brace, or
// anything after the closing brace, even a space, gives nullopt.
std::optional<Point> PaintViewController::pointFromText(const std::string& text)
{
    const char* at = text.data();
    const char* end = at + text.size();
    if (at == end || *at++ != '{') return std::nullopt;
    Point point;
    if (!readCoordinate(at, end, point.x, ',') || !readCoordinate(at, end, point.y, '}')) return std::nullopt;
    return at == end ? std::optional<Point>(point) : std::nullopt;
}

// ---- load ----

void PaintViewController::viewDidLoad()
{
    // buildToolbar must run before the lines below it that use backView_ and redBtn_.
    View* root = view();
    root->setFrame(MainScreen::bounds());
    root->setBackgroundColor(Color::clear());
    root->setClipsToBounds(true);
    // The canvas fills the overlay from its origin: points and picture frames share coordinates.
    paintView_ = make<PaintView>(root->bounds());
    paintView_->setAutoresizingMask(FlexibleSize);
    paintView_->setBackgroundColor(Color::clear());
    root->addSubview(paintView_);
    buildToolbar();
    backView_->setHidden(false);
    // Starts with the small pen width.
    SegmentWidth_ = 2;
    pointArray_ = Value::array();
    // Selects the red button and sets Segment_ to red through quickColour, as a tap would.
    redColorBtn(*redBtn_);
}

std::shared_ptr<Button> PaintViewController::toolButton(const std::string& title, void (PaintViewController::*action)(Control&))
{
    // The x position comes from the buttons already added: first at 4, second at 47, each 43
    // further, so creation order is left-to-right order.
    auto button = make<Button>(Rect{4 + 43.0 * backView_->subviews().size(), 4, 39, 36});
    button->setTitle(title);
    button->setTitleFont(Font::system(13));
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::rgb(0, 122, 255), StateSelected);
    if (action) button->addTarget(this, action, ControlEvent::TouchUpInside);
    backView_->addSubview(button);
    return button;
}

void PaintViewController::buildToolbar()
{
    View* root = view();
    // A strip along the bottom; the flexible width and top margin keep it on the bottom edge when
    // the overlay resizes.
    backView_ = make<View>(Rect{0, root->height() - kToolbarHeight, root->width(), kToolbarHeight});
    backView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    backView_->setBackgroundColor(Color::rgb(240, 240, 240, 0.9));
    root->addSubview(backView_);
    openBt_ = toolButton("收起", &PaintViewController::paintClick);
    // The pen button shares redColorBtn: a tap toggles the pen button itself and sets red.
    paintBt_ = toolButton("画笔", &PaintViewController::redColorBtn);
    paintBt_->setCornerRadius(4.0);
    colorBt_ = toolButton("颜色", &PaintViewController::myAllColor);
    widthBt_ = toolButton("粗细", &PaintViewController::myAllWidth);
    eraseBt_ = toolButton("橡皮", &PaintViewController::myRubberSeraser);
    deleteBt_ = toolButton("清除", &PaintViewController::myPalttealllineclear);
    // Its target is added separately because LineFinallyRemove takes no sender.
    undoBt_ = toolButton("撤销", nullptr);
    undoBt_->addTarget(this, &PaintViewController::LineFinallyRemove, ControlEvent::TouchUpInside);
    redoBt_ = toolButton("恢复", &PaintViewController::recoveryFinallyLine);
    redBtn_ = toolButton("红", &PaintViewController::redColorBtn);
    blueBtn_ = toolButton("蓝", &PaintViewController::blueColorBtn);
    blackBtn_ = toolButton("黑", &PaintViewController::blackColorBtn);
    cameraBt_ = toolButton("图片", &PaintViewController::callCame);
    backBt_ = toolButton("返回", &PaintViewController::back);
}

// ---- panels and tools ----

void PaintViewController::closePanels()
{
    // Both panels are dropped, so the next opening rebuilds them.
    if (colorView_) colorView_->removeFromSuperview();
    if (widthView_) widthView_->removeFromSuperview();
    colorView_.reset();
    widthView_.reset();
}

void PaintViewController::deselect(std::initializer_list<Button*> buttons)
{
    // Every pointer must be non-null; the callers pass toolbar buttons built in buildToolbar.
    for (Button* button : buttons) button->setSelected(false);
}

// The panels keep their size and inner layout; they open just above the button that opened
// them, inside the overlay (on a phone turned to landscape any farther place is off screen).
std::shared_ptr<View> PaintViewController::makePanel(Button* under)
{
    // The button's rect in overlay coordinates. x is kept inside both edges: a button at 500 in a
    // 568-wide overlay puts the panel at 568 minus kPanelWidth. The panel's bottom meets the
    // toolbar's top.
    Rect button = under->convertRect(under->bounds(), view());
    double x = std::min(button.x, view()->width() - kPanelWidth);
    auto panel = make<View>(Rect{std::max(0.0, x), backView_->y() - kPanelHeight, kPanelWidth, kPanelHeight});
    auto background = make<ImageView>(Rect{0, 0, kPanelWidth, kPanelHeight});
    background->setImageNamed("background_color");
    panel->addSubview(background);
    View* parent = paintView_->superview();
    parent->addSubview(panel);
    // Added to the canvas's parent and brought to the front, so it lies above the canvas and any
    // picture.
    parent->bringSubviewToFront(panel.get());
    return panel;
}

void PaintViewController::myAllColor(Control& sender)
{
    deselect({widthBt_.get(), eraseBt_.get(), deleteBt_.get()});
    // Selected before the tap means the panel is open, so this tap closes it. Otherwise the width
    // panel closes and the colour panel opens.
    if (sender.isSelected()) {
        if (colorView_) colorView_->removeFromSuperview();
        colorView_.reset();
    } else {
        if (widthView_) widthView_->removeFromSuperview();
        widthView_.reset();
        if (!colorView_) {
            colorView_ = makePanel(colorBt_.get());
            for (int tag = 0; tag < 6; ++tag) {
                // Tag t sits in column t % 2 and row t / 2; e.g. tag 3 is at x 59.5, y 47. Tags
                // equal the colour codes 0 to 5.
                int row = tag / 2, column = tag % 2;
                auto button = make<Button>(Rect{column * 198.0 / 4 + 10, row * 282.0 / 6, 35, 35});
                button->setTag(tag);
                button->setImageNamed(kColourImages[tag][0]);
                button->setImageNamed(kColourImages[tag][1], StateSelected);
                button->addTarget(this, &PaintViewController::ColorButton, ControlEvent::TouchUpInside);
                colorView_->addSubview(button);
            }
        }
    }
    flip(sender);
}

void PaintViewController::ColorButton(Control& sender)
{
    if (colorView_)
        for (auto& child : colorView_->subviews())
            if (auto* button = dynamic_cast<Button*>(child.get())) button->setSelected(false);
    // Sets only the colour, so an eraser width stays in force. The panel stays open until the next
    // touch on the canvas closes it.
    sender.setSelected(true);
    Segment_ = sender.tag();
}

void PaintViewController::myAllWidth(Control& sender)
{
    deselect({colorBt_.get(), eraseBt_.get(), deleteBt_.get()});
    // Mirrors myAllColor; its three buttons stand in one column at y 10, 57 and 104.
    if (sender.isSelected()) {
        if (widthView_) widthView_->removeFromSuperview();
        widthView_.reset();
    } else {
        if (colorView_) colorView_->removeFromSuperview();
        colorView_.reset();
        if (!widthView_) {
            widthView_ = makePanel(widthBt_.get());
            for (int row = 0; row < 3; ++row) {
                auto button = make<Button>(Rect{38, row * 282.0 / 6 + 10, 26, 26});
                button->setTag(kWidths[row].width);
                button->setImageNamed(kWidths[row].image);
                button->setImageNamed(kWidths[row].selected, StateSelected);
                button->addTarget(this, &PaintViewController::widthButton, ControlEvent::TouchUpInside);
                widthView_->addSubview(button);
            }
        }
    }
    flip(sender);
}

void PaintViewController::widthButton(Control& sender)
{
    if (widthView_)
        for (auto& child : widthView_->subviews())
            if (auto* button = dynamic_cast<Button*>(child.get())) button->setSelected(false);
    sender.setSelected(true);
    // The middle button gives 5, which the canvas draws 6 wide.
    SegmentWidth_ = sender.tag();
}

// The eraser stays in force until a colour is chosen, its width until a width is.
void PaintViewController::myRubberSeraser(Control& sender)
{
    closePanels();
    deselect({colorBt_.get(), widthBt_.get(), deleteBt_.get()});
    // Every tap sets the eraser code and width; flip changes only how the button shows. The quick
    // colour buttons keep their selection.
    Segment_ = PaintView::kEraser;
    SegmentWidth_ = kEraserWidth;
    flip(sender);
}

void PaintViewController::quickColour(Control& sender, int32_t code)
{
    // Flipped first, so isSelected here is the state after the tap. Segment_ takes the code even
    // when the tap deselects the button.
    flip(sender);
    if (sender.isSelected())
        for (Button* other : {redBtn_.get(), blueBtn_.get(), blackBtn_.get()})
            if (other != &sender) other->setSelected(false);
    Segment_ = code;
}

void PaintViewController::redColorBtn(Control& sender) { quickColour(sender, PaintView::kRed); }
void PaintViewController::blueColorBtn(Control& sender) { quickColour(sender, PaintView::kBlue); }
void PaintViewController::blackColorBtn(Control& sender) { quickColour(sender, PaintView::kBlack); }

// ---- undo, redo, clear: sent also when there was nothing to do ----

void PaintViewController::LineFinallyRemove()
{
    // The canvas undoes locally, then action 1 goes out; false marks it as carrying no picture.
    paintView_->myLineFinallyRemove();
    sendAction(Value::dict({{"action", 1}}), false);
}

void PaintViewController::recoveryFinallyLine(Control&)
{
    paintView_->recoveryFinallyLine();
    sendAction(Value::dict({{"action", 2}}), false);
}

// A clear also ends placing, so a picture cleared from the screen never goes out later.
void PaintViewController::myPalttealllineclear(Control& sender)
{
    // Ends placing and removes the picked picture view before clearing the strokes, then sends
    // action 3.
    if (isPlacing()) endPlacing();
    if (pickImage_) pickImage_->removeFromSuperview();
    closePanels();
    deselect({colorBt_.get(), widthBt_.get(), eraseBt_.get()});
    paintView_->myalllineclear();
    flip(sender);
    sendAction(Value::dict({{"action", 3}}), false);
}

// ---- closing ----

void PaintViewController::paintClick(Control& sender)
{
    // Selected before the tap means the toolbar is collapsed, so it is shown. Otherwise it is
    // hidden and the delegate is asked to show its own views.
    if (sender.isSelected()) {
        backView_->setHidden(false);
    } else {
        backView_->setHidden(true);
        if (paintDelegate* delegate = delegate_.get()) delegate->showViewsAndBtn();
    }
    flip(sender);
}

void PaintViewController::back(Control&) { dismiss(true); }

void PaintViewController::showToolBar(bool show)
{
    // view() is called before openBt_, which viewDidLoad creates. The state is set so that
    // paintClick, not the caller, hides or shows the bar and calls the delegate.
    view();
    openBt_->setSelected(!show);
    paintClick(*openBt_);
}

// ---- replaying an action: onto the canvas only, nothing is sent ----

void PaintViewController::showWhiteBoardDetail()
{
    view();
    // Codes outside 1 to 5 are ignored.
    switch (infoDic_["action"].toInt()) {
    case 1: paintView_->myLineFinallyRemove(); break;
    case 2: paintView_->recoveryFinallyLine(); break;
    case 3: paintView_->myalllineclear(); break;
    case 4: replayPicture(infoDic_["serBitmap"]); break;
    case 5: replayStroke(infoDic_["trajectory"]); break;
    default: break;
    }
}

// In the sender's points as they are: "viewWidth" and "viewHeight" do not scale them. A stroke
// without a readable point is left out, so the canvas's lists stay in step.
void PaintViewController::replayStroke(const Value& trajectory)
{
    // Unreadable point texts are skipped one by one; a stroke with none is dropped whole.
    std::vector<Point> points;
    for (const Value& text : trajectory["serPointFs"].elements())
        if (auto point = pointFromText(text.toText())) points.push_back(*point);
    if (points.empty()) return;
    // Any lineMode other than "default_line" replays as the eraser.
    const bool pen = trajectory["lineMode"].toText() == "default_line";
    paintView_->Introductionpoint4(pen ? trajectory["colorHex"].toInt32() : int32_t(PaintView::kEraser));
    paintView_->Introductionpoint5(trajectory["trajectoryWidth"].toInt32());
    // The same call order as a local stroke. Beginning and finishing also drop the canvas's redo
    // steps.
    paintView_->Introductionpoint1();
    for (Point point : points) paintView_->Introductionpoint3(point);
    paintView_->Introductionpoint2();
    paintView_->setNeedsDisplay();
}

void PaintViewController::replayPicture(const Value& bitmap)
{
    // A failed base64 or image decode, or an empty image, drops the action.
    auto jpeg = base64Decode(bitmap["bitmapBase64"].toText());
    PixelImageRef pixels = jpeg ? decodePixelImage(*jpeg) : nullptr;
    if (!pixels || pixels->isEmpty()) return;
    // Placed as a subview of the canvas at the sender's frame, unscaled.
    auto picture = make<PixelImageView>(Rect{bitmap["startX"].toDouble(), bitmap["startY"].toDouble(),
                                             bitmap["bitmapWidth"].toDouble(), bitmap["bitmapHeight"].toDouble()});
    picture->setPixels(pixels);
    paintView_->addSubview(picture);
}

// ---- sending ----

void PaintViewController::sendAction(const Value& info, bool picture)
{
    // When dictResource_ holds a value it is reused with INFO replaced, and the picture flag is
    // ignored. Otherwise a fresh message is built and a picture adds an "id" field.
    if (!dictResource_.isNothing()) {
        dictResource_.set("INFO", info);
        SocketData::sharedInstance().sendSocketData(dictResource_);
        return;
    }
    Value message = Value::dict({{"STATUS", "0"}, {"FLAG", "1"}, {"SUBJECT", Value::dict()}, {"INFO", info}});
    if (picture) message.set("id", "1080");
    SocketData::sharedInstance().sendSocketData(message);
}

void PaintViewController::sendStroke()
{
    // The eraser code sends "erase_line", which replayStroke turns back into the eraser.
    Value trajectory = Value::dict({{"colorHex", Segment_},
                                    {"lineMode", Segment_ == PaintView::kEraser ? "erase_line" : "default_line"},
                                    {"serPointFs", pointArray_},
                                    {"trajectoryWidth", SegmentWidth_}});
    sendAction(Value::dict({{"action", 5},
                            {"trajectory", trajectory},
                            {"serBitmap", ""},
                            {"viewWidth", asFloat(MainScreen::width())},
                            {"viewHeight", asFloat(MainScreen::height())}}),
               false);
    // Emptied for the next stroke's points.
    pointArray_ = Value::array();
}

// ---- strokes ----

void PaintViewController::addPoint(const Touch& touch)
{
    // In canvas coordinates; the same point goes into the text list and onto the canvas.
    Point p = touch.locationIn(paintView_.get());
    pointArray_.append(pointText(p));
    paintView_->Introductionpoint3(p);
}

void PaintViewController::touchesBegan(const Touch& touch)
{
    // The delegate hears every first touch, even one that places a picture.
    if (paintDelegate* delegate = delegate_.get()) delegate->whiteboardTouched();
    // While placing, the touch decides placement and no stroke begins.
    if (isPlacing()) {
        placeTouch(touch);
        return;
    }
    closePanels();
    deselect({colorBt_.get(), widthBt_.get(), deleteBt_.get()});
    Point p = touch.locationIn(paintView_.get());
    // pointArray_ starts empty here because sendStroke and touchesCancelled empty it.
    pointArray_.append(pointText(p));
    // Colour, width, begin, first point: the order PaintView needs.
    paintView_->Introductionpoint4(Segment_);
    paintView_->Introductionpoint5(SegmentWidth_);
    paintView_->Introductionpoint1();
    paintView_->Introductionpoint3(p);
    // Gates touchesMoved and touchesEnded, so moves after a touch that began a placement add
    // nothing.
    stroking_ = true;
}

void PaintViewController::touchesMoved(const Touch& touch)
{
    if (isPlacing() || !stroking_) return;
    addPoint(touch);
    paintView_->setNeedsDisplay();
}

void PaintViewController::touchesEnded(const Touch& touch)
{
    if (isPlacing() || !stroking_) return;
    stroking_ = false;
    // The lifting point is added before finishing, so the canvas and the sent points match.
    addPoint(touch);
    paintView_->Introductionpoint2();
    sendStroke();
    paintView_->setNeedsDisplay();
}

// A touch the system took away leaves no trace and sends nothing.
void PaintViewController::touchesCancelled(const Touch&)
{
    if (!stroking_) return;
    stroking_ = false;
    pointArray_ = Value::array();
    paintView_->cancelStroke();
}

// ---- picture ----

void PaintViewController::callCame(Control&)
{
    // Cancel, camera and library buttons. The weak check drops the choice if the controller is
    // gone before it is made.
    auto sheet = make<ActionSheet>("选择");
    sheet->addCancelButton("取消");
    const int camera = sheet->addButton("拍照");
    const int library = sheet->addButton("相册");
    std::weak_ptr<Responder> weak = weak_from_this();
    sheet->setHandler([this, weak, camera, library](ActionSheet&, int index) {
        if (!weak.lock()) return;
        if (index == camera) presentPicker(ImagePicker::Source::Camera);
        if (index == library) presentPicker(ImagePicker::Source::PhotoLibrary);
    });
    sheet->showIn(view());
}

void PaintViewController::presentPicker(ImagePicker::Source source)
{
    auto picker = make<ImagePicker>();
    picker->setSourceType(source);
    // This controller receives the pick or cancel.
    picker->setDelegate(this);
    present(picker, true);
}

void PaintViewController::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    // The picker is dismissed before the picture is used.
    dismiss(true);
    didPickPicture(original);
}

void PaintViewController::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

void PaintViewController::didPickPicture(PixelImageRef picture)
{
    if (!picture || picture->isEmpty()) return;
    // Wider pictures are scaled by max over width; e.g. twice the maximum gives 0.5.
    if (picture->width() > kMaxPictureWidth)
        picture = DataUtils::scaleImage(picture, static_cast<float>(kMaxPictureWidth) / static_cast<float>(picture->width()));
    if (!picture || picture->isEmpty()) return;
    tempImage_ = picture;
    std::weak_ptr<Responder> weak = weak_from_this();
    // saveImage runs half a second later, only if the controller still exists.
    scheduleTimer(0.5, false, [this, weak, picture](Timer&) {
        if (weak.lock()) saveImage(picture);
    });
}

// The tagged marker on the canvas is the placing state itself.
bool PaintViewController::isPlacing() const { return paintView_ && paintView_->viewWithTag(kPlacingTag) != nullptr; }

// One picture is placed at a time: a new pick takes the place of the one being placed.
void PaintViewController::saveImage(PixelImageRef picture)
{
    if (!picture || picture->isEmpty()) return;
    tempImage_ = picture;
    if (!isPlacing()) {
        // A clear 1024×700 view that marks placing mode.
        auto marker = make<View>(Rect{0, 0, 1024, 700});
        marker->setTag(kPlacingTag);
        marker->setBackgroundColor(Color::clear());
        paintView_->addSubview(marker);
    }
    // A reused view is taken out and its transform reset, so an earlier pinch does not carry over.
    if (pickImage_) {
        pickImage_->removeFromSuperview();
        pickImage_->setTransform(Transform::identity());
    } else {
        pickImage_ = make<PixelImageView>();
    }
    pickImage_->setPixels(picture);
    pickImage_->setUserInteractionEnabled(true);
    // 400 wide at (40, 200), height keeping the aspect; e.g. an 800×600 picture is 400×300.
    pickImage_->setFrame(Rect{40, 200, 400, 400.0 * picture->height() / picture->width()});
    // Below the toolbar, so the buttons stay on top.
    view()->insertSubviewBelow(pickImage_, backView_.get());
    addPictureGestures();
}

// One pan and one pinch on each picture view: a reused view must not move twice as far.
void PaintViewController::addPictureGestures()
{
    for (auto& child : view()->subviews()) {
        auto* picture = dynamic_cast<PixelImageView*>(child.get());
        if (!picture) continue;
        // Removed before being added again, so each picture view has exactly one pan and one
        // pinch.
        picture->removeContinuousGestures();
        picture->addPinchGesture([](ContinuousGesture& pinch) {
            if (pinch.state() != GestureState::Began && pinch.state() != GestureState::Changed) return;
            View& v = pinch.view();
            v.setTransform(v.transform().scaled(pinch.scale(), pinch.scale()));
            // Resetting the scale to 1 makes each event apply only the change since the last one.
            pinch.setScale(1);
        });
        picture->addPanGesture([](ContinuousGesture& pan) {
            if (pan.state() != GestureState::Began && pan.state() != GestureState::Changed) return;
            View& v = pan.view();
            Point moved = pan.translation();
            // Screen points to the parent's: the overlay is not scaled.
            v.setCenter({v.center().x + moved.x, v.center().y + moved.y});
            // Likewise, the translation is reset so each event moves by only the new distance.
            pan.setTranslation({});
        });
    }
}

void PaintViewController::placeTouch(const Touch& touch)
{
    Rect frame = pickImage_ ? pickImage_->frame() : Rect{};
    Point p = touch.locationIn(view());
    // A touch inside the picture is left to its gestures; a touch outside sends the picture where
    // it stands.
    if (frame.contains(p)) return;
    // JPEG at quality 60, then base64; with no picture an empty string is sent.
    std::string jpeg = tempImage_ ? ImageCodec::encodeJpeg(*tempImage_, 60) : std::string();
    Value bitmap = Value::dict({{"bitmapBase64", base64Encode(jpeg)},
                                {"startX", asFloat(frame.x)},
                                {"startY", asFloat(frame.y)},
                                {"bitmapWidth", asFloat(frame.width)},
                                {"bitmapHeight", asFloat(frame.height)}});
    sendAction(Value::dict({{"action", 4},
                            {"trajectory", ""},
                            {"serBitmap", bitmap},
                            {"viewWidth", asFloat(MainScreen::width())},
                            {"viewHeight", asFloat(MainScreen::height())}}),
               true);
    // Placing ends after sending, so the picture goes out once.
    endPlacing();
}

void PaintViewController::endPlacing()
{
    // pickImage_ itself is kept, so the next pick reuses it.
    if (pickImage_) pickImage_->removeFromSuperview();
    if (View* marker = paintView_->viewWithTag(kPlacingTag)) marker->removeFromSuperview();
}
