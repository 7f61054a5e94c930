#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AlertView;
class Button;
class Label;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*index*/) {}
};

enum class AlertStyle { Default, PlainTextInput };

// The system alert: a title, a message, an optional text input and buttons, laid over
// everything (alerts have their own window above all others, tips and their masks included).
// With a cancel button it has index 0 and the other buttons follow from 1. Pressing a button
// closes the alert, then tells the delegate and the handler the pressed index. Alerts shown
// while one is up stack on top of it.
class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::string cancelTitle = {},
              std::vector<std::string> otherTitles = {});

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    // The labels that show them, while the alert is up.
    Label* titleLabel() const { return titleLabel_.get(); }
    Label* messageLabel() const { return messageLabel_.get(); }
    int addButton(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitle(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    std::vector<std::string> buttonTitles() const;

    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style);
    // The input of the text-input style.
    TextField* textField() const { return field_.get(); }
    std::string inputText() const;

    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    void setHandler(std::function<void(AlertView&, int)> handler) { handler_ = std::move(handler); }

    void show();
    void dismiss();
    bool isVisible() const { return superview() != nullptr; }
    // What a tap on the button does.
    void pressButton(int index);
    // What a tap on the button with this title does; false when there is none.
    bool pressButton(const std::string& title);

    // Alerts on screen, the newest (topmost) last.
    static std::vector<AlertView*> shownAlerts();
    static AlertView* topAlert();
    static void dismissAll();

    void layoutSubviews() override;
    std::string displayText() const override { return title_; }

protected:
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    // After the alert closed: the delegate, the handler, and subclasses' signals.
    virtual void didPressButton(int index);

private:
    std::string title_, message_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    AlertStyle style_ = AlertStyle::Default;
    WeakRef<AlertViewDelegate> delegate_;
    std::function<void(AlertView&, int)> handler_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::shared_ptr<TextField> field_;
    std::vector<std::shared_ptr<Button>> buttonViews_;

    void build();
};

}  // namespace platform
