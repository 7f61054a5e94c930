#pragma once

#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Control;
class PixelImageView;
class View;
}  // namespace platform

class PaintView;
class paintDelegate;

// The whiteboard over a PDF page: pen and eraser strokes, undo, redo, clear and a placed
// picture, each sent to the classroom the moment it is complete, inside the page's resource
// message when it has one, else as a plain whiteboard message.
class PaintViewController : public platform::ViewController, public platform::ImagePickerDelegate {
public:
    PaintViewController();
    ~PaintViewController() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The placement marker's tag, and the panels' sizes.
    static constexpr int kPlacingTag = 528;
    static constexpr double kPanelWidth = 99, kPanelHeight = 141;
    static constexpr double kToolbarHeight = 44;
    static constexpr int kMaxPictureWidth = 960;

    void setDictResource(const platform::Value& dict) { dictResource_ = dict; }
    void setDelegate(paintDelegate* delegate);

    int32_t Segment() const { return Segment_; }
    int32_t SegmentWidth() const { return SegmentWidth_; }
    bool isPlacing() const;
    // Only ever over the landscape PDF page.
    unsigned supportedOrientations() const override { return platform::OrientationLandscapeRight; }

    PaintView* paintView() const { return paintView_.get(); }
    platform::View* backView() const { return backView_.get(); }
    platform::View* colorView() const { return colorView_.get(); }
    platform::View* widthView() const { return widthView_.get(); }
    platform::PixelImageView* pickImage() const { return pickImage_.get(); }
    platform::Button* openBt() const { return openBt_.get(); }
    platform::Button* colorBt() const { return colorBt_.get(); }
    platform::Button* widthBt() const { return widthBt_.get(); }
    platform::Button* eraseBt() const { return eraseBt_.get(); }
    platform::Button* deleteBt() const { return deleteBt_.get(); }

    // Actions of the toolbar and the panels.
    void paintClick(platform::Control& sender);
    void LineFinallyRemove();
    void recoveryFinallyLine(platform::Control& sender);
    void myAllColor(platform::Control& sender);
    void myAllWidth(platform::Control& sender);
    void myRubberSeraser(platform::Control& sender);
    void myPalttealllineclear(platform::Control& sender);
    void redColorBtn(platform::Control& sender);
    void blueColorBtn(platform::Control& sender);
    void blackColorBtn(platform::Control& sender);
    void callCame(platform::Control& sender);
    void back(platform::Control& sender);
    // Sets `openBt` to the opposite of `show`, then closes or opens as a press on it does.
    void showToolBar(bool show);
    void ColorButton(platform::Control& sender);
    void widthButton(platform::Control& sender);

    // A picture the picker gave: shrunk to at most 960 pixels wide, placed 0.5 s later.
    void didPickPicture(platform::PixelImageRef picture);
    // The picture last picked, the one that is sent.
    const platform::PixelImageRef& tempImage() const { return tempImage_; }

    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;
    // Starts placing the picture: moved and pinched until a touch outside sends it.
    void saveImage(platform::PixelImageRef picture);

    void touchesBegan(const platform::Touch& touch) override;
    void touchesMoved(const platform::Touch& touch) override;
    void touchesEnded(const platform::Touch& touch) override;
    void touchesCancelled(const platform::Touch& touch) override;

    // "{x, y}" with every digit of each double.
    static std::string pointText(platform::Point point);
    // The point a point text gives; nothing for any other text.
    static std::optional<platform::Point> pointFromText(const std::string& text);

    // A whiteboard action as the classroom has it, replayed onto the canvas.
    void setInfoDic(const platform::Value& info) { infoDic_ = info; }
    const platform::Value& infoDic() const { return infoDic_; }
    void showWhiteBoardDetail();

protected:
    void viewDidLoad() override;

private:
    platform::Value dictResource_;
    platform::WeakRef<paintDelegate> delegate_;
    int32_t Segment_ = 5;
    int32_t SegmentWidth_ = 2;
    platform::Value pointArray_ = platform::Value::array();
    platform::Value infoDic_;
    bool stroking_ = false;
    platform::PixelImageRef tempImage_;

    std::shared_ptr<PaintView> paintView_;
    std::shared_ptr<platform::View> backView_;
    std::shared_ptr<platform::View> colorView_;
    std::shared_ptr<platform::View> widthView_;
    std::shared_ptr<platform::PixelImageView> pickImage_;
    std::shared_ptr<platform::Button> openBt_, paintBt_, colorBt_, widthBt_, eraseBt_, deleteBt_;
    std::shared_ptr<platform::Button> redBtn_, blueBtn_, blackBtn_, undoBt_, redoBt_, cameraBt_, backBt_;

    void buildToolbar();
    std::shared_ptr<platform::Button> toolButton(const std::string& title, void (PaintViewController::*action)(platform::Control&));
    void closePanels();
    void deselect(std::initializer_list<platform::Button*> buttons);
    void quickColour(platform::Control& sender, int32_t code);
    std::shared_ptr<platform::View> makePanel(platform::Button* under);
    void addPoint(const platform::Touch& touch);
    void sendAction(const platform::Value& info, bool picture);
    void sendStroke();
    void placeTouch(const platform::Touch& touch);
    void endPlacing();
    void addPictureGestures();
    void presentPicker(platform::ImagePicker::Source source);
    void replayStroke(const platform::Value& trajectory);
    void replayPicture(const platform::Value& bitmap);
};
