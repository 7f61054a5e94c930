/*
 * Shows one notice box at a time. show first hides any box already up, then builds a dark rounded
 * view with an icon or a spinner above a fitted label and centres it in the host. For an icon it
 * also schedules a timer that hides the box. hide cancels the timer, removes the view and clears
 * the text, so the state is the same whether the timer or a caller hides it.
 */
#include "platform/ui/HudToast.h"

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

class HudView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("HudView", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};
}  // namespace

HudToast& HudToast::shared()
{
    // Allocated once and never deleted.
    static HudToast* hud = new HudToast();
    return *hud;
}

void HudToast::showSuccess(const std::string& text, View* over) { show("hud_success", false, text, over); }
void HudToast::showFailure(const std::string& text, View* over) { show("hud_failure", false, text, over); }
void HudToast::showSpinner(const std::string& text, View* over) { show(nullptr, true, text, over); }

void HudToast::show(const char* icon, bool spinner, const std::string& text, View* over)
{
    // Hiding first cancels the old box's timer, so that timer cannot take down the new box.
    hide();
    View* host = over ? over : Window::keyWindow();
    // With no host, nothing shows and the toast stays hidden, since hide has already run.
    if (!host) return;
    spinning_ = spinner;
    Rect b = host->bounds();
    const Font font = Font::boldSystem(16);
    NoticeText::Fitted shown = NoticeText::fit(text, font, kMaxTextWidth);
    text_ = std::move(shown.text);
    const Size textSize = shown.size;
    // The width is the text plus 12 points on each side, but never less than 120. A 200-point text
    // gives 224, and a 50-point text gives 120.
    double width = std::max(std::max(textSize.width + 24, 120.0), 37.0 + 24);
    // From top to bottom: a 12-point margin, the 37-point icon, a 12-point gap, the text and a
    // 12-point margin.
    double height = 37 + 12 + textSize.height + 24;
    hud_ = std::make_shared<HudView>(Rect{(b.width - width) / 2, (b.height - height) / 2, width, height});
    hud_->setBackgroundColor(Color::rgb(0, 0, 0, 0.8));
    hud_->setCornerRadius(10);
    if (spinner) {
        auto spin = std::make_shared<ActivityIndicator>(ActivityStyle::WhiteLarge);
        spin->setFrame({(width - 37) / 2, 12, 37, 37});
        spin->startAnimating();
        hud_->addSubview(spin);
    } else {
        auto image = std::make_shared<ImageView>(Rect{(width - 37) / 2, 12, 37, 37});
        image->setImageNamed(icon);
        hud_->addSubview(image);
    }
    auto label = std::make_shared<Label>(Rect{12, 12 + 37 + 12, width - 24, textSize.height});
    label->setText(text_);
    label->setFont(font);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(NoticeText::kMaxLines);
    hud_->addSubview(label);
    host->addSubview(hud_);
    // A spinner schedules no timer and stays until hide is called.
    if (!spinner)
        hider_ = Timer::schedule(seconds(kHideAfter), false, nullptr, [this](Timer&) {
            // The timer is dropped first, so hide does not invalidate the timer whose callback is
            // running.
            hider_.reset();
            hide();
        });
}

void HudToast::hide()
{
    if (hider_) hider_->invalidate();
    hider_.reset();
    if (hud_) hud_->removeFromSuperview();
    hud_.reset();
    text_.clear();
    spinning_ = false;
}

}  // namespace platform
