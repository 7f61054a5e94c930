#pragma once

#include "platform/ui/MainScreen.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {

class ViewController;

// A window: the root of a view tree, placed on the screen at a level. The application's window
// holds the root controller (a stack); views laid over everything go on the key window; alerts
// have a window of their own above all others, so a tip's mask never covers them.
class Window : public View {
public:
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    explicit Window(Rect frame = MainScreen::bounds());
    ~Window() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window* keyWindow();

    // The root controller's view fills the window. Replacing the root ends the old one's
    // appearance and starts the new one's.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    ViewController* rootViewController() const { return root_.get(); }
    std::shared_ptr<ViewController> rootViewControllerShared() const { return root_; }

    // The controller a user sees: the root, or what it presents, down to the top of a stack.
    ViewController* visibleViewController() const;
    // The screen in front on the application's window: the controller of its topmost screen
    // view (what is presented, or a screen laid straight on the window), down through what it
    // presents and the top of its stack.
    static ViewController* frontViewController();
    // The status bar follows the front screen's prefersStatusBarHidden; the stacks relay their
    // bars when it changes. Run on every layout pass and whenever screens come and go.
    static void followFrontStatusBar();

    // Windows on screen, front to back (higher level first, then the newer).
    static std::vector<Window*> windows();
    // The view a finger at a screen point lands on, over all shown windows.
    static View* hitTestScreen(Point screen, Window** windowHit = nullptr);

    // Lays a view over everything on this window: it takes the whole window, whatever screen
    // below made it, so no band of the screens beneath stays live.
    void addCover(const std::shared_ptr<View>& cover);

    // The window alerts and action sheets go on (made on first use, shown while it holds any).
    static Window* overlayWindow();
    void hideIfEmpty();

    // Lays out every window now; scheduled on the run loop whenever a view needs it.
    static void layoutAll();
    // The screen turns to 568 x 320 while the screen in front of the application's window
    // supports only landscape, and back; the windows of the screen's size turn with it. Run
    // before every layout pass.
    static void followFrontOrientation();
    static void scheduleLayoutPass();
    // Forgets a pass whose posted task a reset of the run loop dropped.
    static void resetLayoutPass();

protected:
    void didBecomeVisible();

private:
    double level_ = kLevelNormal;
    uint64_t order_ = 0;
    std::shared_ptr<ViewController> root_;
};

}  // namespace platform
