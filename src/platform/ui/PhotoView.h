#pragma once

#include "platform/net/WebImageCache.h"
#include "platform/gfx/Image.h"
#include "platform/ui/PhotoItem.h"
#include "platform/ui/ZoomScrollView.h"

#include <memory>

namespace platform {

class ActivityIndicator;
class Animation;
class ImageView;
class PhotoView;

// What a photo view tells the browser that shows it.
class PhotoViewDelegate {
public:
    virtual ~PhotoViewDelegate() = default;
    // The user tapped once; the picture now shrinks back into its thumbnail.
    virtual void photoViewSingleTap(PhotoView&) {}
    // The shrinking has ended.
    virtual void photoViewDidEndZoom(PhotoView&) {}
    virtual void photoViewImageFinishLoad(PhotoView&) {}
};

// One picture of a photo browser, full size: fitted to the width (never enlarged) and
// centred when it is the smaller. While it loads, the thumbnail's picture stands in with a
// spinner. The picture the browser opens at grows out of its thumbnail. A double tap zooms in
// to kMaxZoomScale and out again; a single tap shrinks the picture back into its thumbnail
// (or fades it when the thumbnail is gone). Reused for another item, it forgets the load of
// the one before.
class PhotoView : public ZoomScrollView {
public:
    PhotoView();
    ~PhotoView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kMaxZoomScale = ZoomScrollView::kDefaultMaximumZoomScale;
    static constexpr double kGrowDuration = 0.3;
    static constexpr double kShrinkDuration = 0.4;

    void setPhotoViewDelegate(PhotoViewDelegate* delegate) { delegate_ = delegate; }
    void setPhoto(PhotoItemRef photo);
    const PhotoItemRef& photo() const { return photo_; }

    ImageView* imageView() const { return imageView_.get(); }
    ActivityIndicator* loadingIndicator() const { return spinner_.get(); }
    bool isImageLoaded() const { return loaded_; }

protected:
    void layOutZoomed() override;

private:
    void loadPicture();
    void show(ImageRef image);
    void stopLoading();
    Size fittedSize() const;
    // The thumbnail in this view's coordinates; empty when it is gone or off screen.
    Rect thumbnailRect() const;
    void grow();
    void singleTap();
    void doubleTap();
    void shrinkFinished();

    WeakRef<PhotoViewDelegate> delegate_;
    PhotoItemRef photo_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<ActivityIndicator> spinner_;
    WebImageCache::Ticket ticket_ = 0;
    bool loaded_ = false;
    std::shared_ptr<Animation> animation_;
};

}  // namespace platform
