#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class View;

// A button of the navigation bar: a bundle image, a title, or a view of the screen's own.
struct BarButton {
    std::string imageName;
    std::string title;
    std::shared_ptr<View> customView;

    static BarButton image(std::string name) { return {std::move(name), {}, nullptr}; }
    static BarButton titled(std::string text) { return {{}, std::move(text), nullptr}; }
    static BarButton custom(std::shared_ptr<View> view) { return {{}, {}, std::move(view)}; }
};

// What the navigation bar shows for one screen: its buttons and title view (the title is the
// screen's own). Changes show at once on the bar showing the item.
class NavigationItem {
public:
    const std::optional<BarButton>& leftButton() const { return left_; }
    const std::optional<BarButton>& rightButton() const { return right_; }
    void setLeftButton(std::optional<BarButton> button);
    void setRightButton(std::optional<BarButton> button);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    bool hasButtonsOrTitleView() const { return left_ || right_ || titleView_; }

    // Tells the bars that an item or a screen title changed (the bars hook in here).
    static void notifyChanged();
    static void setChangeListener(void (*listener)());

private:
    std::optional<BarButton> left_, right_;
    bool hidesBackButton_ = false;
    std::shared_ptr<View> titleView_;
};

}  // namespace platform
