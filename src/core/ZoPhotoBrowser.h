#pragma once

#include "platform/ui/PhotoItem.h"
#include "platform/ui/PhotoView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class UISignal;
class Value;
}  // namespace platform

// A full-screen viewer of a list of pictures, opened at the one the user tapped: the picture
// grows out of its thumbnail, the user swipes between pictures (photo views are recycled, the
// neighbours of each shown picture fetched ahead) and zooms within one, and a tap shrinks it
// back into its thumbnail and closes the browser.
//
//   auto browser = platform::make<ZoPhotoBrowser>();
//   browser->setCurrentPhotoIndex(tapped);
//   browser->setPhotos(items);       // one PhotoItem per picture, with url and srcImageView
//   browser->show();
//
// Once shown it lives as a child of the window's root controller until it has closed.
class ZoPhotoBrowser : public platform::ViewController,
                       public platform::ScrollViewDelegate,
                       public platform::PhotoViewDelegate {
public:
    ZoPhotoBrowser();
    ~ZoPhotoBrowser() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPhotoViewTagBase = 1000;
    static constexpr int kDeleteBarTag = 9527;
    static constexpr size_t kMaxReusablePhotoViews = 2;
    static constexpr double kPagePadding = 10;
    // Sent by the delete bar's button with the picture's address.
    static std::string DELETE();

    const std::vector<platform::PhotoItemRef>& photos() const { return photos_; }
    void setPhotos(std::vector<platform::PhotoItemRef> photos);
    size_t currentPhotoIndex() const { return currentPhotoIndex_; }
    void setCurrentPhotoIndex(size_t index);
    void show();
    // A browser over picture records (each with `url`), opened at the tapped one, which
    // grows out of the tapped view.
    static void showPictures(const platform::Value& pics, platform::ImageView& tapped, size_t index);

    platform::ScrollView* photoScrollView() const { return photoScrollView_.get(); }
    size_t visiblePhotoViewCount() const { return visiblePhotoViews_.size(); }
    size_t reusablePhotoViewCount() const { return reusablePhotoViews_.size(); }

    void handleUISignal_ZoPhotoBrowser(platform::UISignal& signal);

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void photoViewSingleTap(platform::PhotoView& photoView) override;
    void photoViewDidEndZoom(platform::PhotoView& photoView) override;
    void photoViewImageFinishLoad(platform::PhotoView& photoView) override;

    bool prefersStatusBarHidden() const override { return !closing_; }

protected:
    void loadView() override;

private:
    void markFirstShown();
    void showPhotos();
    void showPhotoViewAtIndex(size_t index);
    bool isShowingPhotoViewAtIndex(size_t index) const;
    void addDeleteBar(size_t index);
    void loadImageNearIndex(size_t index);
    void updateTollbarState();

    std::vector<platform::PhotoItemRef> photos_;
    size_t currentPhotoIndex_ = 0;
    std::shared_ptr<platform::ScrollView> photoScrollView_;
    std::vector<std::shared_ptr<platform::PhotoView>> visiblePhotoViews_;
    std::vector<std::shared_ptr<platform::PhotoView>> reusablePhotoViews_;
    // Tapped: the picture shrinks back over the screen below, whose status bar shows again.
    bool closing_ = false;
    // Holds an open browser when the window has no root controller to hold it.
    std::shared_ptr<platform::ViewController> keepAlive_;
};
