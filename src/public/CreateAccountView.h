/*
 * Declares the public-account application pane, which lays out its form and receives replies in
 * several roles. It acts as a RequestOwner for the create request, as a PostImageDelegate for the
 * logo upload and as an ImagePickerDelegate for choosing the logo. The constants give the request
 * path, the tag handleRequest checks and the length limits apply() enforces. The accessors hand
 * out non-owning pointers to views owned by the shared_ptr members.
 */
#pragma once

#include "core/PostImage.h"
#include "platform/net/RequestOwner.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"
#include "public/PublicPane.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class SignalScrollView;
class SignalTextField;
class SignalTextView;
}  // namespace platform

// The application for a new public account: a logo, a name of at most 12 characters and an
// introduction of at most 50. The logo is uploaded first, then the application names it; an
// accepted one empties the form and shows the confirmation page.
class CreateAccountView : public PublicPane,
                          public platform::RequestOwner,
                          public PostImageDelegate,
                          public platform::ImagePickerDelegate {
public:
    // Relative path given to ServerRequest::signedIn for the create request.
    static constexpr const char* kCreatePath = "app/publicorg/create_public_org.action";
    // Set on the create request and checked in handleRequest before the success board is shown.
    static constexpr int kTagCreate = 9527;
    // Both limits are counted in UTF-16 units by apply().
    static constexpr int kMaxName = 12;
    static constexpr int kMaxIntro = 50;

    using PublicPane::PublicPane;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string LOGO();
    static std::string CAMERA();
    static std::string LOCAL();
    static std::string HIDE();

    void loadContent() override;
    void clearContent();
    platform::PixelImageRef scaleImage(const platform::PixelImageRef& image, float factor);

    // Non-owning pointers; each view is owned by the matching member below.
    platform::SignalScrollView* myScrollView() const { return myScrollView_.get(); }
    platform::ImageView* logo() const;
    platform::SignalTextField* field() const { return field_.get(); }
    platform::SignalTextView* textView() const { return textView_.get(); }
    const platform::PixelImageRef& imgTemp() const { return imgTemp_; }

    void handleUISignal_CreateAccountView(platform::UISignal& signal);
    void handleUISignal_SignalTextField(platform::UISignal& signal);
    void handleUISignal_SignalTextView(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void uploadImageSuccess(const platform::Value& arrayPicInfo) override;
    void uploadImageFailed() override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    void buildInputs(double top);
    void apply();
    void presentPicker(platform::ImagePicker::Source source);

    std::shared_ptr<platform::SignalScrollView> myScrollView_;
    std::shared_ptr<platform::ImageView> logo_;
    std::shared_ptr<platform::SignalTextField> field_;
    std::shared_ptr<platform::SignalTextView> textView_;
    // The fitted logo picked last; null until one is picked or after clearContent, and apply()
    // refuses the form while it is null.
    platform::PixelImageRef imgTemp_;
    // Keeps the uploader alive while the logo upload runs.
    std::shared_ptr<PostImage> postImage_;
};
