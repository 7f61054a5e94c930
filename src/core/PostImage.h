#pragma once

#include "platform/net/ModelBase.h"
#include "platform/base/Value.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <vector>

namespace platform {
class AlertView;
class FormRequest;
}  // namespace platform

// The owner of an uploader hears how a run ended.
class PostImageDelegate {
public:
    virtual ~PostImageDelegate() = default;
    // The server's record of every picture, in picture order.
    virtual void uploadImageSuccess(const platform::Value& arrayPicInfo) = 0;
    // The user gave up on a picture that failed; records gathered so far are dropped.
    virtual void uploadImageFailed() = 0;
};

// Uploads pictures to the school server one at a time, each as JPEG at half quality under a
// business type (`bisType`), and hands the owner the records in picture order. A picture that
// fails asks the user whether to try it again.
//
//   uploader_ = PostImage::create();
//   uploader_->setType(4);
//   uploader_->setMainCtrl(this);
//   uploader_->setArrayImages(pictures);
//   uploader_->postImages();
//
// The owner keeps the uploader while it runs and may reuse it: every postImages starts a new
// run from the first picture. A run holds its owner strongly until the owner has heard how
// it ended: a screen left during an upload still gets its pictures' records (and sends its
// note). The hold ends with the run, so an owner that keeps its uploader is freed after it.
class PostImage : public platform::ModelBase, public std::enable_shared_from_this<PostImage> {
public:
    static constexpr const char* kUploadPath = "app/common/upload_pic.action";
    static constexpr int kTag = 9527;
    static constexpr int kJpegQuality = 50;
    static constexpr const char* kRetryMessage = "上传图片失败，是否重试？";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kRetryTitle = "重试";

    static std::shared_ptr<PostImage> create();
    ~PostImage() override;

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    const std::vector<platform::PixelImageRef>& arrayImages() const { return arrayImages_; }
    void setArrayImages(std::vector<platform::PixelImageRef> images) { arrayImages_ = std::move(images); }
    // A public-account record: its `id` goes with every picture as `publicOrgId`.
    const platform::Value& dictInfo() const { return dictInfo_; }
    void setDictInfo(platform::Value record) { dictInfo_ = std::move(record); }
    PostImageDelegate* mainCtrl() const { return mainCtrl_.get(); }
    void setMainCtrl(PostImageDelegate* owner) { mainCtrl_ = owner; }

    int currentPostIndex() const { return currentPostIndex_; }
    const platform::Value& arrayPicInfo() const { return arrayPicInfo_; }

    // Starts a run: from the first picture, with no records, any earlier run dropped.
    void postImages();

    void handleRequest(platform::FormRequest& request) override;
    // The retry alert's answer: "重试" sends the same picture again, anything else gives up.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int index);

private:
    friend class platform::ModelBase;
    PostImage();

    // Sends the picture at currentPostIndex; the retry and the step to the next picture come
    // here, never through postImages, so they keep the run's records.
    void postCurrentImage();
    void postError();
    void postFailed();
    void postSuccess();
    // Ends the run: lets go of the owner after telling it.
    void finishRun(void (*tell)(PostImageDelegate& owner, const platform::Value& records));
    void dismissRetryAlert();
    // A reply carries the picture's record only as a non-empty object under `result` of a
    // reply whose `STATUS` is 0; anything else is absent.
    static platform::Value pictureRecord(const platform::FormRequest& request);

    int currentPostIndex_ = 0;
    platform::Value arrayPicInfo_ = platform::Value::array();
    int type_ = 0;
    std::vector<platform::PixelImageRef> arrayImages_;
    platform::Value dictInfo_;
    platform::WeakRef<PostImageDelegate> mainCtrl_;
    // The owner kept alive while a run is under way.
    std::shared_ptr<platform::Responder> ownerKeptForRun_;

    std::shared_ptr<platform::FormRequest> request_;
    std::weak_ptr<platform::AlertView> retryAlert_;
};
