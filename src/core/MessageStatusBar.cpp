/*
 * Shows a one-line notice in a shared black window one level above the status bar. It grows the
 * window from zero width back to its frame and sets the text only when that growth finishes;
 * hiding fades the alpha and then hides the window. Every show or hide first passes through
 * replaceAnimation, so at most one animation is kept. The animation closures hold the window by a
 * shared pointer, keeping it alive until they end.
 */
#include "core/MessageStatusBar.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NoticeText.h"

using platform::Animation;
using platform::Rect;

namespace {
std::shared_ptr<MessageStatusBar>& sharedSlot()
{
    static auto* slot = new std::shared_ptr<MessageStatusBar>();   // never destroyed at exit
    return *slot;
}
}  // namespace

const platform::ClassInfo& MessageStatusBar::classInfo()
{
    static const platform::ClassInfo info("MessageStatusBar", &Window::classInfo());
    return info;
}

const std::shared_ptr<MessageStatusBar>& MessageStatusBar::sharedInstance()
{
    auto& slot = sharedSlot();
    // The frame is the status bar's at the first call; later changes to it are not followed.
    if (!slot) slot = platform::make<MessageStatusBar>(platform::StatusBar::frame());
    return slot;
}

void MessageStatusBar::resetSharedInstance()
{
    // The slot is emptied before the old notice's animation is cancelled, so a later
    // sharedInstance call builds a new window.
    auto old = std::move(sharedSlot());
    sharedSlot().reset();
    if (old) old->replaceAnimation(nullptr);
}

MessageStatusBar::MessageStatusBar(Rect frame) : Window(frame)
{
    setBackgroundColor(platform::Color::black());
    setWindowLevel(kLevelStatusBar + 1);
    auto label = std::make_shared<platform::Label>(bounds());
    label->setTextColor(platform::Color::white());
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setBackgroundColor(platform::Color::clear());
    messageLabel_ = addSubview(label);
}

MessageStatusBar::~MessageStatusBar() = default;

// The new animation is stored before the old one is cancelled, so animation_ already holds its
// successor while the cancel runs.
void MessageStatusBar::replaceAnimation(std::shared_ptr<Animation> next)
{
    auto running = std::move(animation_);
    animation_ = std::move(next);
    if (running && running->isRunning()) running->cancel();
}

void MessageStatusBar::showStatusMessage(const std::string& text)
{
    // Stops a fade under way; a fade's end acts only when it finished.
    replaceAnimation(nullptr);
    setHidden(false);
    // Restores full opacity in case a fade had lowered it.
    setAlpha(1);
    messageLabel_->setText("");

    // The full frame is kept as the target. A strip 320 wide is set to width 0, then grows back to
    // 320 over kAnimationSeconds.
    Rect full = frame();
    Rect collapsed = full;
    collapsed.width = 0;
    setFrame(collapsed);
    // The label keeps its width: the growing window uncovers its right-aligned text.
    auto self = std::static_pointer_cast<MessageStatusBar>(sharedView());
    // One line of the strip's width, however long the text.
    std::string shown = platform::NoticeText::fit(text, messageLabel_->font(), messageLabel_->width(), 1).text;
    replaceAnimation(Animation::run(
        kAnimationSeconds, [self, full] { self->setFrame(full); },
        [self, shown = std::move(shown)](bool finished) {
            // A grow cut short by a later show or hide leaves the label blank.
            if (finished) self->messageLabel_->setText(shown);
        }));
}

void MessageStatusBar::hide()
{
    replaceAnimation(nullptr);
    setAlpha(1);
    auto self = std::static_pointer_cast<MessageStatusBar>(sharedView());
    replaceAnimation(Animation::run(
        kAnimationSeconds, [self] { self->setAlpha(0); },
        [self](bool finished) {
            // A cancelled fade leaves the window shown and its text in place.
            if (!finished) return;
            self->messageLabel_->setText("");
            self->setHidden(true);
        }));
}
