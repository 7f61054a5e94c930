/*
 * Runs the full-screen picture browser: the items are set and renumbered, loadView builds a paging
 * scroll view whose pages are one padded screen wide, and each scroll report recycles photo views
 * so that only the pages in view hold one. The current index follows the scroll offset, the
 * neighbours of every shown picture are prefetched, and a tap followed by the end of the zoom
 * detaches the browser.
 */
#include "core/ZoPhotoBrowser.h"

#include "platform/base/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using platform::PhotoView;
using platform::Rect;
using platform::View;

const platform::ClassInfo& ZoPhotoBrowser::classInfo()
{
    // Signals named under "ZoPhotoBrowser", as DELETE() is, reach handleUISignal_ZoPhotoBrowser.
    static const platform::ClassInfo info(
        "ZoPhotoBrowser", &ViewController::classInfo(),
        {platform::handler("ZoPhotoBrowser", &ZoPhotoBrowser::handleUISignal_ZoPhotoBrowser)});
    return info;
}

std::string ZoPhotoBrowser::DELETE() { return platform::signalName("ZoPhotoBrowser", "DELETE"); }

ZoPhotoBrowser::ZoPhotoBrowser() : photoScrollView_(platform::make<platform::ScrollView>()) {}

ZoPhotoBrowser::~ZoPhotoBrowser() = default;

void ZoPhotoBrowser::setPhotos(std::vector<platform::PhotoItemRef> photos)
{
    photos_ = std::move(photos);
    // Null entries are dropped and the rest renumbered, so each item's index equals its position
    // and matches the photo view tags.
    std::erase(photos_, nullptr);
    for (size_t i = 0; i < photos_.size(); ++i) photos_[i]->setIndex(i);
    // The index may be set before the items, as showPictures does; marking again here keeps the
    // flag on the right item.
    markFirstShown();
}

void ZoPhotoBrowser::setCurrentPhotoIndex(size_t index)
{
    currentPhotoIndex_ = index;
    markFirstShown();
    // Before the view loads, only the index is stored; loadView clamps it and scrolls there.
    if (!isViewLoaded()) return;
    photoScrollView_->setContentOffset({photoScrollView_->width() * static_cast<double>(index), 0});
    showPhotos();
}

void ZoPhotoBrowser::markFirstShown()
{
    // Only the item at the current index is flagged as first shown; every other flag is cleared.
    for (size_t i = 0; i < photos_.size(); ++i) photos_[i]->setFirstShow(i == currentPhotoIndex_);
}

void ZoPhotoBrowser::loadView()
{
    auto root = platform::make<View>(platform::MainScreen::bounds());
    root->setBackgroundColor(platform::Color::black());
    setView(root);

    Rect b = root->bounds();
    // The scroll view reaches kPagePadding past each side, so a page is the screen width plus 20:
    // with a 320-wide screen, pages are 340 apart and 20 points separate the pictures.
    photoScrollView_->setFrame({b.x - kPagePadding, b.y, b.width + 2 * kPagePadding, b.height});
    photoScrollView_->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    photoScrollView_->setPagingEnabled(true);
    photoScrollView_->setDelegate(this);
    photoScrollView_->setShowsHorizontalScrollIndicator(false);
    photoScrollView_->setShowsVerticalScrollIndicator(false);
    photoScrollView_->setBackgroundColor(platform::Color::clear());
    double width = photoScrollView_->width();
    photoScrollView_->setContentSize({width * static_cast<double>(photos_.size()), 0});
    root->addSubview(photoScrollView_);
    // A page beyond the pictures would open on nothing.
    if (!photos_.empty()) currentPhotoIndex_ = std::min(currentPhotoIndex_, photos_.size() - 1);
    // Placing the scroll view at a later page reports a scroll, which shows the pictures there.
    photoScrollView_->setContentOffset({width * static_cast<double>(currentPhotoIndex_), 0});
}

void ZoPhotoBrowser::showPictures(const platform::Value& pics, platform::ImageView& tapped, size_t index)
{
    std::vector<platform::PhotoItemRef> photos;
    // Only the tapped index gets the source view; an index past the last record gives it to none.
    for (size_t i = 0; i < pics.count(); ++i) {
        auto item = std::make_shared<platform::PhotoItem>();
        item->setUrl(pics.at(i)["url"].toText());
        if (i == index) item->setSrcImageView(&tapped);
        photos.push_back(item);
    }
    auto browser = platform::make<ZoPhotoBrowser>();
    browser->setCurrentPhotoIndex(index);
    browser->setPhotos(std::move(photos));
    browser->show();
}

void ZoPhotoBrowser::show()
{
    platform::Window* window = platform::Window::keyWindow();
    // Without a key window the browser is not shown.
    if (!window) return;
    window->addSubview(view()->sharedView());
    auto self = platform::sharedFrom<ViewController>(this);
    if (auto* root = window->rootViewController())
        root->addChild(self);
    else
        keepAlive_ = self;   // nothing else holds an open browser
    setNeedsStatusBarAppearanceUpdate();
    // At index 0 the offset set in loadView does not move, so no scroll report arrives to show the
    // first picture; it is shown here.
    if (currentPhotoIndex_ == 0) showPhotos();
}

void ZoPhotoBrowser::showPhotos()
{
    if (photos_.empty()) return;
    // A single picture needs no range: it is shown once and never recycled.
    if (photos_.size() == 1) {
        if (!isShowingPhotoViewAtIndex(0)) showPhotoViewAtIndex(0);
        return;
    }
    Rect b = photoScrollView_->bounds();
    auto width = static_cast<float>(b.width);
    // A zero width, before layout, gives no pages to compute.
    if (width <= 0) return;
    long lastIndex = static_cast<long>(photos_.size()) - 1;
    // A page counts as visible only when more than 20 points of it show: with width 340, offset
    // 170 gives pages 0 to 1, and offset 340 gives only page 1.
    long first = static_cast<long>(std::floor((static_cast<float>(b.x) + 20) / width));
    long last = static_cast<long>(std::floor((static_cast<float>(b.maxX()) - 20 - 1) / width));
    first = std::clamp(first, 0L, lastIndex);
    last = std::clamp(last, 0L, lastIndex);

    // Photo views outside the range leave the scroll view for the reuse pool; their tag minus
    // kPhotoViewTagBase gives their index.
    std::erase_if(visiblePhotoViews_, [&](const std::shared_ptr<PhotoView>& photoView) {
        long index = photoView->tag() - kPhotoViewTagBase;
        if (index >= first && index <= last) return false;
        reusablePhotoViews_.push_back(photoView);
        photoView->removeFromSuperview();
        return true;
    });
    while (reusablePhotoViews_.size() > kMaxReusablePhotoViews) reusablePhotoViews_.erase(reusablePhotoViews_.begin());

    for (long index = first; index <= last; ++index)
        if (!isShowingPhotoViewAtIndex(static_cast<size_t>(index))) showPhotoViewAtIndex(static_cast<size_t>(index));
}

bool ZoPhotoBrowser::isShowingPhotoViewAtIndex(size_t index) const
{
    return std::any_of(visiblePhotoViews_.begin(), visiblePhotoViews_.end(), [&](const auto& photoView) {
        return photoView->tag() - kPhotoViewTagBase == static_cast<long>(index);
    });
}

void ZoPhotoBrowser::showPhotoViewAtIndex(size_t index)
{
    std::shared_ptr<PhotoView> photoView;
    // Reuse takes the most recently pooled view; only new views get the delegate and the Escape
    // setting, which reused ones already carry.
    if (!reusablePhotoViews_.empty()) {
        photoView = reusablePhotoViews_.back();
        reusablePhotoViews_.pop_back();
    } else {
        photoView = platform::make<PhotoView>();
        photoView->setPhotoViewDelegate(this);
        // A tap on the picture closes the browser; so does Escape.
        photoView->setClosesOnEscape(true);
    }
    Rect b = photoScrollView_->bounds();
    // Inset by kPagePadding inside its page: with a bounds width of 340, page 2 starts at x 690
    // and is 320 wide.
    photoView->setFrame({b.width * static_cast<double>(index) + kPagePadding, b.y, b.width - 2 * kPagePadding, b.height});
    photoView->setTag(kPhotoViewTagBase + static_cast<int>(index));
    photoView->setPhoto(photos_[index]);
    visiblePhotoViews_.push_back(photoView);
    photoScrollView_->addSubview(photoView);

    // At most one delete bar exists: any earlier one is removed, working from a copy of the
    // subview list, before this page may add its own.
    auto subviews = photoScrollView_->subviews();
    for (const auto& subview : subviews)
        if (subview->tag() == kDeleteBarTag) subview->removeFromSuperview();
    if (!photos_[index]->strDescription().empty()) addDeleteBar(index);
    loadImageNearIndex(index);
}

void ZoPhotoBrowser::addDeleteBar(size_t index)
{
    Rect frame = photoScrollView_->frame();
    // The bar covers the bottom 50 points; its button starts 80 points in from the bar's right
    // edge and is 60 wide.
    double barWidth = frame.width, barHeight = 50;
    auto bar = platform::make<platform::ImageView>(
        Rect{photoScrollView_->width() * static_cast<double>(index) + kPagePadding, frame.maxY() - barHeight, barWidth, barHeight});
    bar->setUserInteractionEnabled(true);
    bar->setTag(kDeleteBarTag);
    auto shade = platform::make<View>(Rect{0, 0, barWidth, barHeight});
    shade->setBackgroundColor(platform::Color::black());
    shade->setAlpha(0.5);
    bar->addSubview(shade);
    auto button = platform::make<platform::SignalButton>(Rect{barWidth - 80, 0, 60, barHeight});
    button->setImageNamed("btn_photo_delete");
    button->setSignal(DELETE(), platform::Value(photos_[index]->url()));
    bar->addSubview(button);
    photoScrollView_->addSubview(bar);
}

void ZoPhotoBrowser::loadImageNearIndex(size_t index)
{
    std::vector<std::string> neighbours;
    // Only the previous and next pictures are prefetched, so at either end only one.
    if (index > 0) neighbours.push_back(photos_[index - 1]->url());
    if (index + 1 < photos_.size()) neighbours.push_back(photos_[index + 1]->url());
    platform::prefetchImageURLs(neighbours);
}

void ZoPhotoBrowser::updateTollbarState()
{
    double width = photoScrollView_->width();
    if (width <= 0 || photos_.empty()) return;
    // The page is the offset divided by the width, with a negative offset from a bounce counted as
    // 0: offset 700 at width 340 gives page 2, then it is clamped to the last item.
    double page = std::floor(std::max(0.0, photoScrollView_->contentOffset().x) / width);
    currentPhotoIndex_ = std::min(static_cast<size_t>(page), photos_.size() - 1);
}

void ZoPhotoBrowser::scrollViewDidScroll(platform::ScrollView&)
{
    // Every scroll report, including the one from setting the offset, lays out pages first and
    // then updates the current index.
    showPhotos();
    updateTollbarState();
}

void ZoPhotoBrowser::photoViewSingleTap(PhotoView&)
{
    // closing_ makes prefersStatusBarHidden false, so the status bar returns as the picture
    // shrinks.
    closing_ = true;
    setNeedsStatusBarAppearanceUpdate();
    // The shrinking picture lands on the screen below.
    view()->setBackgroundColor(platform::Color::clear());
}

void ZoPhotoBrowser::photoViewDidEndZoom(PhotoView&)
{
    // keep holds the browser until this method returns, since removeFromParent or
    // keepAlive_.reset() may drop the last other reference.
    auto keep = platform::sharedFrom<ViewController>(this);
    view()->removeFromSuperview();
    removeFromParent();
    keepAlive_.reset();
}

void ZoPhotoBrowser::photoViewImageFinishLoad(PhotoView&) {}

void ZoPhotoBrowser::handleUISignal_ZoPhotoBrowser(platform::UISignal&)
{
    // DELETE ends here: the delete bar shows only for pictures with a description, and no
    // screen gives one, so nothing acts on it.
}
