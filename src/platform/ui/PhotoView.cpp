/*
 * Shows one PhotoItem at full size inside a zooming scroll view. setPhoto drops everything tied to
 * the item before it (pending load, animation, zoom, image), then loads the new picture from the
 * shared WebImageCache and shows the thumbnail's image with a spinner while it waits. show and
 * layOutZoomed fit the picture to the width and centre it. grow and singleTap animate between the
 * thumbnail's rectangle and that fitted frame. The delegate hears of single taps, finished loads
 * and finished shrinks.
 */
#include "platform/ui/PhotoView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/WebImage.h"

#include <algorithm>

namespace platform {

const ClassInfo& PhotoView::classInfo()
{
    static const ClassInfo info("PhotoView", &ZoomScrollView::classInfo());
    return info;
}

PhotoView::PhotoView()
    : imageView_(make<ImageView>()), spinner_(make<ActivityIndicator>(ActivityStyle::WhiteLarge))
{
    setBackgroundColor(Color::clear());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setAutoresizesSubviews(false);
    imageView_->setContentMode(ContentMode::ScaleToFill);
    addSubview(imageView_);
    addSubview(spinner_);

    // The double tap is registered first so that the single tap can wait for it to fail; otherwise
    // the first tap of a double tap would start the shrink.
    TapGesture* doubleTapGesture = addTapGesture([this](View&) { doubleTap(); }, 2);
    TapGesture* singleTapGesture = addTapGesture([this](View&) { singleTap(); }, 1);
    singleTapGesture->requireToFail(doubleTapGesture);
}

PhotoView::~PhotoView()
{
    // Drops the pending cache request and any running animation that are tied to this view.
    if (ticket_) WebImageCache::shared().cancel(ticket_);
    if (animation_) animation_->cancel();
}

void PhotoView::setPhoto(PhotoItemRef photo)
{
    // Cancelled before photo_ changes: the load callback checks only that the view still lives,
    // not which item it was loading for.
    stopLoading();
    if (animation_) animation_->cancel();
    animation_.reset();
    // A shrink without a thumbnail fades the image to 0 alpha, so a reused view must make it
    // visible again.
    imageView_->setAlpha(1);
    photo_ = std::move(photo);
    loaded_ = false;
    forgetZoom();
    imageView_->setImage(nullptr);
    // A null item leaves an empty view with no spinner and loaded_ false.
    if (!photo_) return;
    loadPicture();
    // grow runs after loadPicture because it animates toward the image view's frame, which show
    // has just laid out.
    if (photo_->firstShow()) grow();
}

// Loaded through the cache rather than bound with setImageWithURL: the spinner and the
// delegate need to hear when the picture is in, and the placeholder is the thumbnail's own.
void PhotoView::loadPicture()
{
    auto& cache = WebImageCache::shared();
    // On a cache hit the picture shows at once, and the delegate is told synchronously, inside
    // setPhoto.
    if (auto picture = cache.cachedPicture(photo_->url())) {
        show(imageForPicture(*picture));
        loaded_ = true;
        if (auto* d = delegate_.get()) d->photoViewImageFinishLoad(*this);
        return;
    }
    ImageView* thumbnail = photo_->srcImageView();
    // The thumbnail's image is the placeholder; with no thumbnail the view stays blank under the
    // spinner.
    show(thumbnail ? thumbnail->image() : nullptr);
    spinner_->startAnimating();
    std::weak_ptr<Responder> weak = weak_from_this();
    ticket_ = cache.load(photo_->url(), [weak, this](const WebPictureRef& picture) {
        if (!weak.lock()) return;
        // Cleared first, so a later stopLoading does not cancel a request that has already
        // finished.
        ticket_ = 0;
        spinner_->stopAnimating();
        // On a failed load loaded_ stays false and the delegate is not told.
        if (!picture) return;   // the thumbnail's picture stays
        show(imageForPicture(*picture));
        loaded_ = true;
        if (auto* d = delegate_.get()) d->photoViewImageFinishLoad(*this);
    });
}

void PhotoView::stopLoading()
{
    if (ticket_) WebImageCache::shared().cancel(ticket_);
    ticket_ = 0;
    spinner_->stopAnimating();
}

void PhotoView::show(ImageRef image)
{
    imageView_->setImage(std::move(image));
    // The frame depends on the image's size, so each new image is laid out again.
    layOutZoomed();
}

Size PhotoView::fittedSize() const
{
    const ImageRef& image = imageView_->image();
    // An image that is missing or has no area gives a zero size, so the frame collapses to a point
    // in the middle.
    if (!image || image->size().width <= 0 || image->size().height <= 0) return {};
    Size size = image->size();
    // Only width is fitted. A 640×480 image in a 320-wide view scales by 0.5 to 320×240, while a
    // 200×100 image keeps its size; a tall image can stay taller than the view and scroll.
    double scale = size.width > width() ? width() / size.width : 1;
    return {size.width * scale, size.height * scale};
}

void PhotoView::layOutZoomed()
{
    Size fitted = fittedSize();
    // Example in a 320×480 view with a fitted size of 320×240: at zoom 1 the content is 320×480
    // and the frame sits at y=120; at zoom 2 the shown size is 640×480, so the content is 640×480
    // and the frame sits at 0,0.
    Size shown{fitted.width * zoomScale(), fitted.height * zoomScale()};
    setContentSize({std::max(width(), shown.width), std::max(height(), shown.height)});
    imageView_->setFrame({std::max(0.0, (width() - shown.width) / 2), std::max(0.0, (height() - shown.height) / 2),
                          shown.width, shown.height});
    Size mark = spinner_->sizeThatFits({});
    // The spinner is centred in the view itself, whatever the content size.
    spinner_->setFrame({(width() - mark.width) / 2, (height() - mark.height) / 2, mark.width, mark.height});
}

Rect PhotoView::thumbnailRect() const
{
    ImageView* thumbnail = photo_ ? photo_->srcImageView() : nullptr;
    // A thumbnail that is not in a window counts as gone, and the callers then skip the grow or
    // fade instead.
    if (!thumbnail || !thumbnail->window()) return {};
    Rect b = thumbnail->bounds();
    return thumbnail->convertRect({b.x, b.y, b.width, b.height}, this);
}

void PhotoView::grow()
{
    photo_->setFirstShow(false);
    Rect from = thumbnailRect();
    // With no thumbnail rectangle the picture simply appears at its fitted frame.
    if (from.width <= 0 || from.height <= 0) return;
    Rect to = imageView_->frame();
    // The image jumps to the thumbnail's rectangle and then animates out to its laid-out frame.
    imageView_->setFrame(from);
    animation_ = Animation::run(kGrowDuration, [image = imageView_, to] { image->setFrame(to); });
}

void PhotoView::doubleTap()
{
    toggleZoom();
}

void PhotoView::singleTap()
{
    // Keeps this view alive through the delegate call and the steps after it, should the delegate
    // release it.
    auto keep = weak_from_this().lock();
    if (auto* d = delegate_.get()) d->photoViewSingleTap(*this);
    stopLoading();
    // The zoom is reset first so the picture shrinks from its fitted size.
    if (zoomScale() != 1) setZoomScale(1);
    if (animation_) animation_->cancel();
    Rect to = thumbnailRect();
    std::weak_ptr<Responder> weak = weak_from_this();
    auto changes = [image = imageView_, to] {
        // With a thumbnail the picture shrinks into its rectangle; without one it fades out where
        // it is.
        if (to.width > 0 && to.height > 0)
            image->setFrame(to);
        else
            image->setAlpha(0);
    };
    // A shrink cut short by another (a second tap) leaves the report to that one.
    animation_ = Animation::run(kShrinkDuration, changes, [weak, this](bool finished) {
        auto alive = weak.lock();
        if (alive && finished) shrinkFinished();
    });
}

void PhotoView::shrinkFinished()
{
    // The finished animation is released before the delegate hears, so the view holds no animation
    // from here on.
    animation_.reset();
    if (auto* d = delegate_.get()) d->photoViewDidEndZoom(*this);
}

}  // namespace platform
