/*
 * Wraps a TextView with its own scrolling off and keeps this view's height at whole lines of text,
 * between the minimum and maximum line counts. Each text change reported by the inner view's
 * delegate calls refreshHeight. refreshHeight computes fittingHeight and turns scrolling on only
 * when the text needs more than the maximum. It also tells this view's delegate before and after
 * its frame changes. Editing begin and end are passed on to the delegate unchanged.
 */
#include "platform/ui/AutoGrowTextView.h"

#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& AutoGrowTextView::classInfo()
{
    static const ClassInfo info("AutoGrowTextView", &View::classInfo());
    return info;
}

AutoGrowTextView::AutoGrowTextView(Rect frame) : View(frame)
{
    textView_ = std::make_shared<TextView>(bounds());
    textView_->setFont(Font::system(15));
    textView_->setTextInsets({8, 5, 8, 5});
    textView_->setScrollEnabled(false);
    textView_->setShowsHorizontalScrollIndicator(false);
    textView_->setScrollIndicatorInsets({5, 0, 5, 0});
    textView_->setReturnKeyType(ReturnKeyType::Send);
    textView_->setAutoresizingMask(FlexibleSize);
    textView_->setDelegate(this);
    // Its bar rises above the keyboard with it.
    textView_->setAvoidsKeyboard(false);
    addSubview(textView_);
    // The first fit tells no delegate; none can be set yet.
    refreshHeight(false);
}

void AutoGrowTextView::setText(std::string text) { textView_->setText(std::move(text)); }

void AutoGrowTextView::setFont(Font font)
{
    textView_->setFont(std::move(font));
    refreshHeight(true);
}

void AutoGrowTextView::setMinNumberOfLines(int lines)
{
    // The maximum is raised to the minimum when needed; for example, setting min 8 while max is 6
    // makes both 8.
    minLines_ = std::max(1, lines);
    maxLines_ = std::max(maxLines_, minLines_);
    refreshHeight(true);
}

void AutoGrowTextView::setMaxNumberOfLines(int lines)
{
    // The maximum never falls below the minimum.
    maxLines_ = std::max(lines, minLines_);
    refreshHeight(true);
}

double AutoGrowTextView::fittingHeight() const
{
    EdgeInsets in = textView_->textInsets();
    double line = TextMeasurer::lineHeight(textView_->font());
    double textHeight = textView_->contentHeightForText() - in.top - in.bottom;
    // The line count is rounded to the nearest whole line, then clamped. With 18-point lines,
    // insets summing to 10 and content 64, the text is 54 high. That gives 3 lines and a height of
    // 3 * 18 + 10 = 64.
    int lines = std::clamp(static_cast<int>(std::lround(textHeight / line)), minLines_, maxLines_);
    return lines * line + in.top + in.bottom;
}

void AutoGrowTextView::refreshHeight(bool tell)
{
    double height = fittingHeight();
    Rect f = frame();
    EdgeInsets in = textView_->textInsets();
    double full = textView_->contentHeightForText();
    // Scrolling turns on only when the full content is taller than the maximum lines plus the
    // insets.
    textView_->setScrollEnabled(full > maxLines_ * TextMeasurer::lineHeight(textView_->font()) + in.top + in.bottom);
    // An unchanged height sends no callbacks.
    if (height == f.height) return;
    // This keeps the view alive while the delegate's callbacks run.
    auto keep = weak_from_this().lock();
    if (tell)
        if (auto* d = delegate_.get()) d->growingTextViewWillChangeHeight(*this, height);
    setFrame({f.x, f.y, f.width, height});
    if (tell)
        if (auto* d = delegate_.get()) d->growingTextViewDidChangeHeight(*this, height);
}

// The inner view always fills the bounds.
void AutoGrowTextView::layoutSubviews() { textView_->setFrame(bounds()); }

void AutoGrowTextView::textViewDidChange(TextView&)
{
    refreshHeight(true);
    // The delegate hears of the change after the height has been updated.
    if (auto* d = delegate_.get()) d->growingTextViewDidChange(*this);
}

void AutoGrowTextView::textViewDidBeginEditing(TextView&)
{
    if (auto* d = delegate_.get()) d->growingTextViewDidBeginEditing(*this);
}

void AutoGrowTextView::textViewDidEndEditing(TextView&)
{
    if (auto* d = delegate_.get()) d->growingTextViewDidEndEditing(*this);
}

}  // namespace platform
