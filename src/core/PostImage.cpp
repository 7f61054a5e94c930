#include "core/PostImage.h"

#include "core/LoginStore.h"
#include "core/OwnUserRecord.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/Log.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/gfx/ImageCodec.h"

using platform::FormRequest;
using platform::Value;

std::shared_ptr<PostImage> PostImage::create() { return platform::ModelBase::create<PostImage>(); }

PostImage::PostImage() = default;

PostImage::~PostImage() { dismissRetryAlert(); }

void PostImage::postImages()
{
    if (request_) request_->cancel();
    request_.reset();
    dismissRetryAlert();
    currentPostIndex_ = 0;
    arrayPicInfo_ = Value::array();
    // The owner stays until it hears the end of this run, even if its screen is left meanwhile.
    auto* owner = dynamic_cast<platform::Responder*>(mainCtrl_.get());
    ownerKeptForRun_ = owner ? owner->weak_from_this().lock() : nullptr;
    if (arrayImages_.empty()) {
        // Nothing to send is no upload: an owner must not take an empty list for pictures.
        platform::debugLog("PostImage: no pictures to upload\n");
        postFailed();
        return;
    }
    postCurrentImage();
}

void PostImage::postCurrentImage()
{
    const auto& picture = arrayImages_.at(static_cast<size_t>(currentPostIndex_));
    std::string jpeg = picture ? platform::ImageCodec::encodeJpeg(*picture, kJpegQuality) : std::string();
    if (jpeg.empty()) {
        // Trying again would fail the same way.
        platform::debugLog("PostImage: picture %d cannot be encoded\n", currentPostIndex_);
        postFailed();
        return;
    }
    bool signedIn = LoginStore::hasLogin() && !OwnUserRecord::read().id().isNothing();
    auto request = signedIn ? ServerRequest::withSession(this, kUploadPath) : ServerRequest::anonymous(this, kUploadPath);
    request.field("bisType", Value(type_)).file(std::move(jpeg), "image/jpeg");
    if (dictInfo_.isDict()) request.field("publicOrgId", dictInfo_["id"]);
    if (signedIn) request.userId();
    request_ = request.send(kTag);
}

void PostImage::handleRequest(FormRequest& request)
{
    if (&request != request_.get()) return;
    if (!request.failed() && !request.succeeded()) return;
    request_.reset();
    Value record = pictureRecord(request);
    if (record.isAbsent()) {
        postError();
        return;
    }
    arrayPicInfo_.append(record);
    if (static_cast<size_t>(currentPostIndex_) + 1 >= arrayImages_.size()) {
        postSuccess();
        return;
    }
    ++currentPostIndex_;
    postCurrentImage();
}

Value PostImage::pictureRecord(const FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (!reply.succeeded()) return Value();
    const Value& result = reply.envelope.result();
    if (!result.isDict() || result.empty()) return Value();
    return result;
}

void PostImage::postError()
{
    dismissRetryAlert();
    auto alert = platform::make<platform::AlertView>("", kRetryMessage, kCancelTitle,
                                                     std::vector<std::string>{kRetryTitle});
    // The alert may outlive the uploader; its answer then reaches nobody.
    std::weak_ptr<PostImage> weak = weak_from_this();
    alert->setHandler([weak](platform::AlertView& shown, int index) {
        if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(shown, index);
    });
    retryAlert_ = alert;
    alert->show();
}

void PostImage::alertViewClickedButtonAtIndex(platform::AlertView& alert, int index)
{
    // Only the alert of the run under way counts; a new run has dropped the earlier one.
    if (retryAlert_.lock().get() != &alert) return;
    retryAlert_.reset();
    if (index == 1)
        postCurrentImage();
    else
        postFailed();
}

void PostImage::postFailed()
{
    finishRun([](PostImageDelegate& owner, const Value&) { owner.uploadImageFailed(); });
}

void PostImage::postSuccess()
{
    finishRun([](PostImageDelegate& owner, const Value& records) { owner.uploadImageSuccess(records); });
}

void PostImage::finishRun(void (*tell)(PostImageDelegate& owner, const Value& records))
{
    // Letting go of the owner may free it, and with it this uploader: both go only on return,
    // the owner first.
    auto self = shared_from_this();
    auto owner = std::move(ownerKeptForRun_);
    if (auto* delegate = mainCtrl_.get()) tell(*delegate, arrayPicInfo_);
}

void PostImage::dismissRetryAlert()
{
    if (auto alert = retryAlert_.lock()) alert->dismiss();
    retryAlert_.reset();
}
