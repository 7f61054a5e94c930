#pragma once

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class BoardStack;
class Button;
class ImageView;
class Label;
class ViewController;

// The navigation bar of a stack. It shows the title and buttons of the screen in front (for
// a screen showing a tab screen with nothing of its own, the tab screen's); its left and right
// buttons reach that screen as LEFT_TOUCHED and RIGHT_TOUCHED. Without a left button of the
// screen's own, a back button pops the stack. Screens may also lay views of their own on it.
class NaviBar : public View {
public:
    explicit NaviBar(BoardStack* stack);
    ~NaviBar() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static std::string LEFT_TOUCHED();
    static std::string RIGHT_TOUCHED();

    // The look of every bar unless a bar sets its own.
    struct Look {
        Color titleColor = Color::black();
        Color tintColor = Color::rgb(0, 122, 255);
        ImageRef backgroundImage;
        Color barColor = Color::rgb(247, 247, 247);
    };
    static Look& appearance();

    void setBackgroundImage(ImageRef image);
    ImageRef backgroundImage() const;
    void setTitleColor(Color color);
    Color titleColor() const;
    // The colour of the titled buttons: on a bar with a background picture (a coloured bar) the
    // title colour, else the look's tint.
    Color buttonTitleColor() const;

    // The screen whose title and buttons the bar shows.
    ViewController* shownController() const;
    const std::string& title() const { return shownTitle_; }
    Button* leftButton() const { return left_.get(); }
    Button* rightButton() const { return right_.get(); }
    Button* backButton() const { return back_.get(); }

    void refresh();
    static void refreshAll();
    // The stack is going: the bar no longer shows anything of it.
    void forgetStack() { stack_ = nullptr; }

    void layoutSubviews() override;
    std::string displayText() const override { return shownTitle_; }

private:
    BoardStack* stack_;
    ImageRef ownBackground_;
    std::optional<Color> ownTitleColor_;
    std::string shownTitle_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> left_, right_, back_;
    std::vector<std::shared_ptr<View>> barViews_;   // custom views of bar buttons and the title view
    std::string signature_;

    void clearButtons();
    std::shared_ptr<View> makeButton(const struct BarButton& item, bool left);
    static double titledButtonWidth(const std::string& title);
    void sendTouched(bool left);
};

}  // namespace platform
