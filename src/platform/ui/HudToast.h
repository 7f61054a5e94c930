#pragma once

#include <memory>
#include <string>

namespace platform {

class Timer;
class View;

// A notice with an icon and a text that hides after kHideAfter seconds, or a spinner with a
// text that stays until hidden; over a view (the key window unless given). Independent of the
// ToastCenter's tips. The text shows as NoticeText fits it (a server's message may be of any
// length), and text() is what shows.
class HudToast {
public:
    static HudToast& shared();
    static constexpr double kHideAfter = 0.7;

    void showSuccess(const std::string& text, View* over = nullptr);
    void showFailure(const std::string& text, View* over = nullptr);
    void showSpinner(const std::string& text, View* over = nullptr);
    void hide();

    bool isShowing() const { return hud_ != nullptr; }
    bool isSpinning() const { return spinning_; }
    std::string text() const { return text_; }
    View* hudView() const { return hud_.get(); }

private:
    HudToast() = default;
    void show(const char* icon, bool spinner, const std::string& text, View* over);

    std::shared_ptr<View> hud_;
    std::shared_ptr<Timer> hider_;
    std::string text_;
    bool spinning_ = false;
};

}  // namespace platform
