#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ActionSheet;
class Button;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*index*/) {}
};

// A sheet of choices rising from the bottom over everything (in the alerts' window), with a
// title and a cancel entry set apart at the bottom. Buttons are numbered in the order added;
// pressing one closes the sheet and reports its index.
class ActionSheet : public View {
public:
    explicit ActionSheet(std::string title);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kSlideDuration = 0.3;

    const std::string& title() const { return title_; }
    int addButton(std::string title);
    int addCancelButton(std::string title);
    int cancelButtonIndex() const { return cancelIndex_; }
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitle(int index) const;

    void setDelegate(ActionSheetDelegate* delegate) { delegate_ = delegate; }
    void setHandler(std::function<void(ActionSheet&, int)> handler) { handler_ = std::move(handler); }

    // Shown over the screen; the view is whom the sheet is for.
    void showIn(View* view);
    void dismiss();
    bool isVisible() const { return superview() != nullptr; }
    void pressButton(int index);
    bool pressButton(const std::string& title);

    void layoutSubviews() override;
    std::string displayText() const override { return title_; }
    // Escape presses the cancel entry; a sheet without one keeps the key from the screen below.
    bool escapePressed() override;

protected:
    virtual void didPressButton(int index);
    View* shownFor() const { return shownFor_.get(); }

private:
    std::string title_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    WeakRef<ActionSheetDelegate> delegate_;
    std::function<void(ActionSheet&, int)> handler_;
    WeakRef<View> shownFor_;
    std::shared_ptr<View> panel_;
    std::vector<std::shared_ptr<Button>> buttonViews_;

    void build();
};

}  // namespace platform
