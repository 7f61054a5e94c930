#pragma once

#include <memory>
#include <utility>

namespace platform {
class View;
class ViewController;
class Window;
}  // namespace platform

class SingalLetonButton;

// What the screen-cast flow lays over everything on the running application's window: the
// cast button, the cover behind the classroom chooser and the chooser itself. The application's
// delegate holds it; screens find it through the running application.
class ScreenCastOverlay {
public:
    // The overlay of the running application (nullptr before launch).
    static ScreenCastOverlay* shared();

    virtual ~ScreenCastOverlay() = default;

    platform::Window* window() const { return window_.get(); }

    // The window is the key window: what the screen-cast flow lays over everything goes there.
    SingalLetonButton* btn() const { return btn_.get(); }
    void setBtn(std::shared_ptr<SingalLetonButton> button) { btn_ = std::move(button); }
    void bringCastButtonToFront();
    platform::View* coverView() const { return coverView_.get(); }
    void setCoverView(std::shared_ptr<platform::View> view) { coverView_ = std::move(view); }
    platform::ViewController* chooser() const { return chooser_.get(); }
    void setChooser(std::shared_ptr<platform::ViewController> chooser) { chooser_ = std::move(chooser); }

protected:
    void setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }

private:
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<SingalLetonButton> btn_;
    std::shared_ptr<platform::View> coverView_;
    std::shared_ptr<platform::ViewController> chooser_;
};
