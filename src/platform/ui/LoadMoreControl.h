#pragma once

#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>

namespace platform {

class ActivityIndicator;

// The bottom loader of a list: a drag let go past the end of the content, or the mouse wheel
// reaching that end, shows a spinner below the last row and runs the "more" action until
// stopAnimating(). The wheel loads once each time it reaches the end: notches that go on
// turning there load nothing more until the list has left its end.
class LoadMoreControl : public View, private ScrollViewDelegate {
public:
    LoadMoreControl();
    ~LoadMoreControl() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 44;
    static constexpr double kThreshold = 10;

    static std::shared_ptr<LoadMoreControl> attach(ScrollView& list, std::function<void()> action);
    void stopAnimating();
    bool isLoading() const { return loading_; }

private:
    WeakRef<ScrollView> list_;
    std::function<void()> action_;
    bool loading_ = false;
    bool wheelReachedEnd_ = false;
    std::shared_ptr<ActivityIndicator> spinner_;

    void place();
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool) override;
    void scrollViewDidScrollByWheel(ScrollView&) override;
    void load(ScrollView& list);
};

}  // namespace platform
