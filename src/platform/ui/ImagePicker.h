#pragma once

#include "platform/gfx/PixelImage.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class Control;
class ImagePicker;
class Label;
class ScrollView;

// The presenter of a picker hears whether a picture was picked; it dismisses the picker.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    // The picture as it is in its file: its pixels, and as many points as pixels.
    virtual void imagePickerDidFinishPicking(ImagePicker& picker, const PixelImageRef& original) = 0;
    virtual void imagePickerDidCancel(ImagePicker& picker) = 0;
};

// A modal screen of thumbnails of the JPEG and PNG files of the pictures folder, by file name
// (files that do not decode are left out); a tap on one picks it, "取消" cancels. A desktop has
// no camera, so the camera shows the same folder: the file chosen stands for the shot. It lays
// itself out from the window it is shown in, again whenever that turns.
//
//   auto picker = platform::make<platform::ImagePicker>();
//   picker->setSourceType(platform::ImagePicker::Source::PhotoLibrary);
//   picker->setDelegate(this);
//   present(picker, true);
class ImagePicker : public ViewController {
public:
    enum class Source { PhotoLibrary, Camera };
    static constexpr const char* kCancelTitle = "取消";
    static constexpr int kColumns = 4;
    static constexpr double kGap = 4;
    static constexpr double kBarHeight = 64;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // The folder shown (`--pictures DIR`); by default the user's XDG pictures folder.
    static std::string picturesFolder();
    static void setPicturesFolder(std::string folder);

    Source sourceType() const { return source_; }
    void setSourceType(Source source) { source_ = source; }
    ImagePickerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ImagePickerDelegate* delegate) { delegate_ = delegate; }

    // The files shown, by file name; read when the view is made.
    const std::vector<std::string>& files() const { return files_; }

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void listFolder();
    void addThumbnail(size_t index, const PixelImageRef& pixels);
    void layoutContent();
    void pick(size_t index);
    void cancel();

    Source source_ = Source::PhotoLibrary;
    WeakRef<ImagePickerDelegate> delegate_;
    std::vector<std::string> files_;
    std::vector<PixelImageRef> thumbnails_;
    View* bar_ = nullptr;
    Label* title_ = nullptr;
    Button* cancelButton_ = nullptr;
    ScrollView* grid_ = nullptr;
    std::vector<Control*> cells_;
};

}  // namespace platform
