#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class Timer;
}  // namespace platform

class QuestionDoingViewDelegate;

// The overlay while a question runs in class: a panel counting up the time since the start and
// a finish area. Its timer holds it while it counts.
class QuestionDoingView : public platform::View {
public:
    QuestionDoingView();
    explicit QuestionDoingView(platform::Rect frame);
    ~QuestionDoingView() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kPanelWidth = 300, kPanelHeight = 180;

    void setDelegate(QuestionDoingViewDelegate* delegate) { delegate_ = delegate; }
    QuestionDoingViewDelegate* delegate() const { return delegate_; }

    // Counts up from zero, every second.
    void startDoing();
    // The finish button's action: the count stops and the delegate is told.
    void finishDoing();
    // A non-negative part of the time as at least two digits.
    static std::string integerToStr(long long value);

    long long count() const { return count_; }
    platform::Label* timeLabel() const { return timeLabel_.get(); }
    platform::Button* finishBtn() const { return finishBtn_.get(); }
    platform::View* middleView() const { return middleView_.get(); }
    bool isCounting() const;

private:
    void loadContent();
    void timerCallBack();
    void stopTimer();

    QuestionDoingViewDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::View> middleView_;
    std::shared_ptr<platform::ImageView> bgImageView_;
    std::shared_ptr<platform::Label> timeLabel_;
    std::shared_ptr<platform::Button> finishBtn_;
    std::shared_ptr<platform::Timer> myTimer_;
    long long count_ = 0;
};
