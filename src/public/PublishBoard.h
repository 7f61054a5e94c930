/*
 * Declares the publish screen as a BaseBoard that also serves as the delegate of PostImage, the
 * image picker and the emoji picker, which report back through the overrides below. It holds the
 * account record, the picked photos in strip order and the views loadContent builds. setDictPublic
 * must be called before posting, because the account id is read from that record.
 */
#pragma once

#include "core/BaseBoard.h"
#include "core/PostImage.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FaceSelectView;
namespace platform {
class ScrollView;
class SignalTextView;
}  // namespace platform

// The owner's message to a public account: text with emoji and up to nine photos from the
// library, uploaded one at a time before the message names them. A posted message closes the
// screen and brings the accounts' feed back ("newPublicInfo").
class PublishBoard : public BaseBoard,
                     public PostImageDelegate,
                     public platform::ImagePickerDelegate,
                     public FaceSelectHost {
public:
    // This is the endpoint the message is posted to, with publicOrgId, content and an optional
    // picIds field.
    static constexpr const char* kPostPath = "app/publicorg/add_public_org_msg.action";
    // The reply tag that handleRequest checks before closing the screen.
    static constexpr int kTagPost = 9527;
    // addPhoto refuses a new photo once the list holds this many.
    static constexpr int kMaxPhotos = 9;
    // The upload type handed to PostImage on each run.
    static constexpr int kPictureType = 3;
    // Together with kBarsAbove, this places the emoji picker at the screen height minus 224
    // points.
    static constexpr double kPickerHeight = 160;
    static constexpr double kBarsAbove = 64;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string ADD();
    static std::string POST();
    static std::string DEL();
    static std::string HIDE();
    static std::string FACE();

    // The record must carry "id", which is read when the message is posted.
    void setDictPublic(platform::Value record) { dictPublic_ = std::move(record); }
    const platform::Value& dictPublic() const { return dictPublic_; }

    const std::vector<platform::PixelImageRef>& arrayImages() const { return arrayImages_; }
    platform::SignalTextView* textView() const { return textView_.get(); }
    // vi_ and scrollVPhoto_ stay null until loadContent has run.
    platform::View* vi() const { return vi_; }
    platform::ScrollView* scrollVPhoto() const { return scrollVPhoto_; }
    FaceSelectView* faceChooseView() const { return faceChooseView_.get(); }
    const std::shared_ptr<PostImage>& postImage() const { return postImage_; }

    void loadContent();
    void reloadImages();
    void postImages();
    void postPublicMsg(const std::optional<std::string>& picIds);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_PublishBoard(platform::UISignal& signal);
    void handleUISignal_SignalTextView(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void chooseFace(const std::string& token) override;
    void delFace() override;
    void uploadImageSuccess(const platform::Value& arrayPicInfo) override;
    void uploadImageFailed() override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    double loadTextPanel();
    void loadPhotoPanel(double top);
    void addPhoto();
    void post();
    void showFaces();
    void hideFaces();

    platform::Value dictPublic_;
    // The photos in strip order. A DEL signal erases by index here.
    std::vector<platform::PixelImageRef> arrayImages_;
    std::shared_ptr<platform::SignalTextView> textView_;
    platform::View* vi_ = nullptr;
    platform::ScrollView* scrollVPhoto_ = nullptr;
    // Built on the first showFaces and reused afterwards.
    std::shared_ptr<FaceSelectView> faceChooseView_;
    // Created on the first postImages and reused afterwards.
    std::shared_ptr<PostImage> postImage_;
};
