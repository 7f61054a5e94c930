/*
 * Builds the page's tappable picture: a clear button laid over the image view turns a tap into a
 * delegate call that carries the page index.
 */
#include "core/WCPageContentView.h"

#include "core/PageDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform;

const ClassInfo& WCPageContentView::classInfo()
{
    static const ClassInfo info("WCPageContentView", &View::classInfo());
    return info;
}

void WCPageContentView::createImageView(Rect frame)
{
    imgView_ = make<ImageView>(frame);
    imgView_->setUserInteractionEnabled(true);
    auto button = make<Button>(Rect{0, 0, frame.width, frame.height});
    button->setBackgroundColor(Color::clear());
    button->addAction(TouchUpInside, [this](Control&) { clickButton(); });
    imgView_->addSubview(button);
    addSubview(imgView_);
}

void WCPageContentView::clickButton()
{
    // The delegate is held weakly; once it is gone, a tap does nothing.
    if (PageDelegate* delegate = delegate_.get()) delegate->clickPage(indexPage_);
}
