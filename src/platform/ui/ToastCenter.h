#pragma once

#include <memory>
#include <string>

namespace platform {

class Label;
class Timer;
class View;

// One transient tip at a time, over a view (the key window unless given). Message, success and
// failure tips close themselves after kCloseAfter seconds on the run loop clock; a loading tip
// stays until dismissed. While a message or loading tip shows, a mask over the whole view
// swallows every touch. A new tip replaces the one showing. A tip shows what NoticeText fits of
// its text (a server's message may be of any length) in kMaxLines lines of the tip's width.
class ToastCenter {
public:
    enum class Kind { None, Message, Success, Failure, Loading };

    static ToastCenter& shared();
    static constexpr double kCloseAfter = 1.0;
    static constexpr int kMaxLines = 4;

    void showMessage(const std::string& text, View* over = nullptr);
    void showSuccess(const std::string& text, View* over = nullptr);
    void showFailure(const std::string& text, View* over = nullptr);
    void showLoading(const std::string& text, View* over = nullptr);
    void dismiss();

    bool isShowing() const;
    Kind kind() const;
    std::string text() const;
    // The tip's view (and the mask, when there is one) while it shows.
    View* tipView() const { return tip_.get(); }
    View* maskView() const { return mask_.get(); }

private:
    ToastCenter() = default;
    void show(Kind kind, const std::string& text, View* over);

    Kind kind_ = Kind::None;
    std::shared_ptr<View> tip_;
    std::shared_ptr<View> mask_;
    std::shared_ptr<Timer> closer_;
};

}  // namespace platform
