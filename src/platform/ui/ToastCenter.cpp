/*
 * Shows one toast at a time from a shared center that is never destroyed. show removes any current
 * toast and, for Message and Loading, adds a touch-swallowing mask. It then adds a centred, dark,
 * rounded tip holding a label and, for Success, Failure or Loading, an icon or spinner. For every
 * kind but Loading it schedules a one-shot timer that dismisses the toast. dismiss invalidates
 * that timer and removes both views, so an earlier toast's timer cannot close a later one.
 */
#include "platform/ui/ToastCenter.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NoticeText.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kMaxTextWidth = 200;
constexpr double kPadding = 12;

class ToastView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("ToastView", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

// Takes every touch while a tip shows, so nothing under it can be pressed.
class ToastMask : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("ToastMask", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
    void touchesBegan(const Touch&) override {}
    void touchesEnded(const Touch&) override {}
};

// Only success and failure have an image; null means no image view is added.
const char* iconFor(ToastCenter::Kind kind)
{
    switch (kind) {
    case ToastCenter::Kind::Success: return "toast_success";
    case ToastCenter::Kind::Failure: return "toast_failure";
    default: return nullptr;
    }
}
}  // namespace

ToastCenter& ToastCenter::shared()
{
    static ToastCenter* center = new ToastCenter();
    return *center;
}

void ToastCenter::showMessage(const std::string& text, View* over) { show(Kind::Message, text, over); }
void ToastCenter::showSuccess(const std::string& text, View* over) { show(Kind::Success, text, over); }
void ToastCenter::showFailure(const std::string& text, View* over) { show(Kind::Failure, text, over); }
void ToastCenter::showLoading(const std::string& text, View* over) { show(Kind::Loading, text, over); }

void ToastCenter::show(Kind kind, const std::string& text, View* over)
{
    dismiss();
    View* host = over ? over : Window::keyWindow();
    // With no view given and no key window nothing shows, though the previous toast is already
    // gone.
    if (!host) return;
    kind_ = kind;
    Rect b = host->bounds();
    if (kind == Kind::Message || kind == Kind::Loading) {
        mask_ = std::make_shared<ToastMask>(b);
        // Sized to the host's bounds and resizing with it, so it keeps covering the whole host.
        mask_->setAutoresizingMask(FlexibleSize);
        host->addSubview(mask_);
    }

    const Font font = Font::system(14);
    // The label shows the fitted text, and the tip is sized from its fitted size, not from the
    // text as given.
    NoticeText::Fitted shown = NoticeText::fit(text, font, kMaxTextWidth, kMaxLines);
    const Size textSize = shown.size;
    auto label = std::make_shared<Label>();
    label->setText(std::move(shown.text));
    label->setFont(font);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(kMaxLines);
    double iconSize = (kind == Kind::Message) ? 0 : 37;
    // Text 100 by 34 with a 37-point icon gives a tip 124 wide and 34 + 37 + 8 + 24 = 103 high.
    double width = std::max(textSize.width, iconSize) + 2 * kPadding;
    double height = textSize.height + iconSize + (iconSize > 0 ? 8 : 0) + 2 * kPadding;
    tip_ = std::make_shared<ToastView>(Rect{(b.width - width) / 2, (b.height - height) / 2, width, height});
    tip_->setBackgroundColor(Color::rgb(0, 0, 0, 0.8));
    tip_->setCornerRadius(8);
    // The tip takes no touches; for success and failure, which have no mask, touches reach the
    // views under it.
    tip_->setUserInteractionEnabled(false);
    if (kind == Kind::Loading) {
        auto spinner = std::make_shared<ActivityIndicator>(ActivityStyle::WhiteLarge);
        spinner->setFrame({(width - 37) / 2, kPadding, 37, 37});
        spinner->startAnimating();
        tip_->addSubview(spinner);
    } else if (const char* icon = iconFor(kind)) {
        auto image = std::make_shared<ImageView>(Rect{(width - 37) / 2, kPadding, 37, 37});
        image->setImageNamed(icon);
        tip_->addSubview(image);
    }
    // The label sits at the bottom, under the icon and its 8-point gap.
    label->setFrame({kPadding, height - kPadding - textSize.height, width - 2 * kPadding, textSize.height});
    tip_->addSubview(label);
    // Added after the mask, so the tip lies above it.
    host->addSubview(tip_);

    if (kind != Kind::Loading)
        closer_ = Timer::schedule(seconds(kCloseAfter), false, nullptr, [this](Timer&) {
            // Cleared first, so dismiss finds no timer to invalidate.
            closer_.reset();
            dismiss();
        });
}

void ToastCenter::dismiss()
{
    // Cancels a pending close, so an earlier toast's timer cannot remove the next toast.
    if (closer_) closer_->invalidate();
    closer_.reset();
    if (tip_) tip_->removeFromSuperview();
    if (mask_) mask_->removeFromSuperview();
    tip_.reset();
    mask_.reset();
    kind_ = Kind::None;
}

bool ToastCenter::isShowing() const { return tip_ != nullptr; }

ToastCenter::Kind ToastCenter::kind() const { return kind_; }

std::string ToastCenter::text() const
{
    // Returns the first Label among the tip's subviews, which holds the fitted text rather than
    // the text passed in.
    if (!tip_) return {};
    for (auto& v : tip_->subviews())
        if (auto* label = dynamic_cast<Label*>(v.get())) return label->text();
    return {};
}

}  // namespace platform
