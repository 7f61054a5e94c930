#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace platform {
class Animation;
class Label;
}  // namespace platform

// The one-line notice over the status bar ("您有新消息"): a black strip in a window of its own,
// one level above the status bar, so it shows over every screen. It grows in from the left
// and shows its text only once it has grown; hiding fades it out.
class MessageStatusBar : public platform::Window {
public:
    static constexpr double kAnimationSeconds = 0.5;

    // Made on first use over the status bar's frame at that moment; kept for the process.
    static const std::shared_ptr<MessageStatusBar>& sharedInstance();
    // Tests: forgets the notice, so the next use builds it afresh.
    static void resetSharedInstance();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void showStatusMessage(const std::string& text);
    // Harmless when the notice is hidden already.
    void hide();

    platform::Label* messageLabel() const { return messageLabel_; }

    explicit MessageStatusBar(platform::Rect frame);
    ~MessageStatusBar() override;

private:
    platform::Label* messageLabel_ = nullptr;
    // The grow or fade under way; a new one replaces it, so a stale end never shows old text
    // or hides a notice shown since.
    std::shared_ptr<platform::Animation> animation_;

    void replaceAnimation(std::shared_ptr<platform::Animation> next);
};
