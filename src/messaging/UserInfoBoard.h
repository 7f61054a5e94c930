#pragma once

#include "core/BaseBoard.h"
#include "core/PostImage.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"

#include <memory>

class BaseButton;
namespace platform {
class Label;
class PixelImageView;
class SignalImageView;
class View;
}  // namespace platform

// The signed-in user's own page ("我的"): avatar, nickname, department (and a student's
// number) from the stored record. A new avatar is taken or picked, shown, and uploaded with
// "确 定"; its address then goes into the stored record and the page closes.
class UserInfoBoard : public BaseBoard, public PostImageDelegate, public platform::ImagePickerDelegate {
public:
    UserInfoBoard();
    ~UserInfoBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string AVATAR();
    static std::string CAMERA();
    static std::string LOCAL();
    static std::string DONE();

    static constexpr int kMaxWidth = 640;
    static constexpr int kAvatarType = 1;

    platform::SignalImageView* avatar() const { return avatar_.get(); }
    platform::Label* labelName() const { return labelName_.get(); }
    platform::View* infoPanel() const { return panel_.get(); }
    BaseButton* doneButton() const { return btn_.get(); }
    // Presents the movie screen with the sample stream; no control of the page calls it.
    void btn();
    const platform::PixelImageRef& imgTemp() const { return imgTemp_; }
    PostImage* postImage() const { return postImage_.get(); }

    void handleUISignal_UserInfoBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);

    void uploadImageSuccess(const platform::Value& arrayPicInfo) override;
    void uploadImageFailed() override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    void loadContent();
    void addInfoRows(bool teacher, const platform::Value& record);
    void askSource();
    void presentPicker(platform::ImagePicker::Source source);
    void upload();

    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::PixelImageView> picked_;
    std::shared_ptr<platform::Label> labelName_;
    std::shared_ptr<platform::View> panel_;
    std::shared_ptr<BaseButton> btn_;
    platform::PixelImageRef imgTemp_;
    std::shared_ptr<PostImage> postImage_;
    // From "确 定" until the uploader reports how its run ended.
    bool uploading_ = false;
};
