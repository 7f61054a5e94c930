#pragma once

#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>

namespace platform {

class ActivityIndicator;
class Label;

// Pull-down refresh over the top of a list. Pulled down it reads "下拉加载最新数据...";
// pulled past kThreshold "准备加载..."; let go there it reads "加载中...", keeps its strip open
// and runs the refresh action until stopAnimating().
class PullRefreshControl : public View, private ScrollViewDelegate {
public:
    PullRefreshControl();
    ~PullRefreshControl() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 60;
    static constexpr double kThreshold = 65;
    static constexpr const char* kPullText = "下拉加载最新数据...";
    static constexpr const char* kReleaseText = "准备加载...";
    static constexpr const char* kLoadingText = "加载中...";

    enum class State { Normal, Pulling, Loading };

    // Attaches to a list (it lives at the top of its content) with the refresh action.
    static std::shared_ptr<PullRefreshControl> attach(ScrollView& list, std::function<void()> action);
    void stopAnimating();
    // Starts as if the user had pulled (the action runs).
    void beginRefreshing();

    State state() const { return state_; }
    std::string statusText() const;

private:
    WeakRef<ScrollView> list_;
    std::function<void()> action_;
    State state_ = State::Normal;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicator> spinner_;

    void setState(State state);
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool) override;
};

}  // namespace platform
