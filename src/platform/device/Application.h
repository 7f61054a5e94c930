#pragma once

#include <functional>
#include <memory>

namespace platform {

class Timer;

// What the application tells its delegate about its life: launch, going to the background
// and coming back. Every call arrives on the user-interface run loop.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching() { return true; }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
};

// The application object: its delegate, its state and the background keep-alive slot.
//
// This machine has no phone life cycle of its own, so the events come from whoever stands in
// for it: launch() when the program starts, enterBackground() and enterForeground() when its
// window is minimised and restored, and tests calling the same.
class Application {
public:
    enum class State { NotRunning, Active, Inactive, Background };

    // Posted on the shared notice center right after the delegate hears the same, for the
    // screens that react to the application's life themselves (the PDF page, the player panes).
    static constexpr const char* kWillResignActiveNotice = "ApplicationWillResignActiveNotification";
    static constexpr const char* kDidBecomeActiveNotice = "ApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillTerminateNotice = "ApplicationWillTerminateNotification";

    // The platform's shortest keep-alive period.
    static constexpr double kMinimumKeepAliveTimeout = 600;

    static Application& shared();

    // Keeps the delegate, tells it the launch, then that the application is active.
    void launch(std::shared_ptr<ApplicationDelegate> delegate);
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    State state() const { return state_; }
    bool isInBackground() const { return state_ == State::Background; }

    // Resign active, then enter the background (nothing when not active).
    void enterBackground();
    // Enter the foreground, then become active (nothing when not in the background).
    void enterForeground();
    void terminate();

    // A handler run every `timeout` seconds while the application is in the background, until
    // cleared. False (nothing kept) for a period below the platform's minimum or no handler.
    bool setKeepAliveTimeout(double timeout, std::function<void()> handler);
    void clearKeepAliveTimeout();
    bool hasKeepAliveHandler() const { return static_cast<bool>(keepAlive_); }

    // Forgets the delegate and the handler (tests start clean).
    void reset();

private:
    Application() = default;
    void startKeepAliveTimer();
    void stopKeepAliveTimer();
    void becomeActive();
    void resignActive();

    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::NotRunning;
    std::function<void()> keepAlive_;
    double keepAliveTimeout_ = 0;
    std::shared_ptr<Timer> keepAliveTimer_;
};

}  // namespace platform
