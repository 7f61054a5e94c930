/*
 * Builds the top toolbar with a single close button. A tap on it is handed to a delegate held by
 * weak reference, so the tap does nothing once the delegate is gone.
 */
#include "inclass/DocumentToolbar.h"

#include "inclass/DocumentToolbarDelegate.h"
#include "platform/ui/Button.h"

using namespace platform;

DocumentToolbar::DocumentToolbar(Rect frame, DocumentToolbarDelegate* delegate)
    : View(Rect{frame.x, frame.y, frame.width, kHeight}), delegate_(delegate)
{
    setAutoresizingMask(FlexibleWidth);
    setBackgroundColor(Color::rgb(240, 240, 240, 0.9));
    // The rectangle is in the toolbar's own coordinates, near its left edge.
    doneButton_ = make<Button>(Rect{8, 7, 60, 30});
    doneButton_->setTitle(kDone);
    doneButton_->setTitleColor(Color::black());
    doneButton_->addTarget(this, &DocumentToolbar::done, ControlEvent::TouchUpInside);
    addSubview(doneButton_);
}

const ClassInfo& DocumentToolbar::classInfo()
{
    static const ClassInfo info("DocumentToolbar", &View::classInfo());
    return info;
}

void DocumentToolbar::done(Control&)
{
    if (DocumentToolbarDelegate* delegate = delegate_.get()) delegate->documentToolbarClose(*this);
}
