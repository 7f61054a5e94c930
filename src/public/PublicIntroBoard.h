#pragma once

#include "core/BaseBoard.h"
#include "core/PostImage.h"
#include "platform/base/Value.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"

#include <memory>
#include <string>

class BaseButton;
namespace platform {
class ImageView;
class SignalTextField;
class SignalTextView;
}  // namespace platform

// One public account: logo, name and introduction. Its owner edits them (the logo is uploaded
// as soon as it is picked, the texts go with "确  定"); everyone else reads them and follows or
// unfollows the account. Opened with a record, or with an account id whose record it loads.
class PublicIntroBoard : public BaseBoard, public PostImageDelegate, public platform::ImagePickerDelegate {
public:
    static constexpr const char* kInfoPath = "app/publicorg/get_public_org_info.action";
    static constexpr const char* kUpdatePath = "app/publicorg/upd_public_org_info.action";
    static constexpr const char* kFansPath = "app/publicorg/publc_org_fans.action";
    static constexpr int kTagUpdate = 9527;
    static constexpr int kTagFollow = 9528;
    static constexpr int kTagUnfollow = 9529;
    static constexpr int kTagInfo = 9530;
    static constexpr int kMaxName = 12;
    static constexpr int kMaxIntro = 50;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string ATTENTION();
    static std::string CANCEL();
    static std::string UPDATE();
    static std::string HIDE();
    static std::string LOGO();
    static std::string CAMERA();
    static std::string LOCAL();

    // A copy is kept: a new logo address written here stays on this screen.
    void setDictInfo(const platform::Value& record) { dictInfo_ = record.deepCopy(); }
    const platform::Value& dictInfo() const { return dictInfo_; }
    void setIsInfoEnter(bool value) { isInfoEnter_ = value; }
    bool isInfoEnter() const { return isInfoEnter_; }
    void setStrPublicOrgId(std::string id) { strPublicOrgId_ = std::move(id); }
    const std::string& strPublicOrgId() const { return strPublicOrgId_; }

    void loadContent();
    void getPublicInfo();
    void sendImage(const platform::PixelImageRef& image);
    platform::PixelImageRef scaleImage(const platform::PixelImageRef& image, float factor);

    bool isOwner() const { return isOwner_; }
    platform::ImageView* avatar() const;
    platform::SignalTextField* fieldName() const { return fieldName_.get(); }
    platform::SignalTextView* textIntro() const { return textIntro_.get(); }
    BaseButton* btnDone() const { return btnDone_.get(); }
    const std::shared_ptr<PostImage>& postImage() const { return postImage_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_PublicIntroBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void uploadImageSuccess(const platform::Value& arrayPicInfo) override;
    void uploadImageFailed() override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    void buildInputs();
    void makeFollowButton(bool following);
    void sendFans(const char* fansType, int tag);
    void update();
    void hideKeyboard();

    platform::Value dictInfo_;
    bool isInfoEnter_ = false;
    std::string strPublicOrgId_;
    bool isOwner_ = false;
    // A follow, unfollow or update on its way: the button sends nothing more until it ends.
    bool buttonBusy_ = false;
    std::shared_ptr<platform::ImageView> avatar_;
    std::shared_ptr<platform::SignalTextField> fieldName_;
    std::shared_ptr<platform::SignalTextView> textIntro_;
    std::shared_ptr<BaseButton> btnDone_;
    platform::PixelImageRef imgTemp_;
    std::shared_ptr<PostImage> postImage_;
};
