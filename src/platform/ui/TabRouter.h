#pragma once

#include "platform/ui/Motion.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class Timer;
class View;
class ViewController;

// The one router that shows one tab screen at a time by tab name. Its view is added to a
// screen (the host); the screen it opens lives in that view, as the host's child, and gets
// WILL_APPEAR and WILL_DISAPPEAR (and the DID_ events) as tabs change while the host is shown.
// Names registered by class make their screen on first opening and keep it; registering a name
// again with the same class keeps that screen, anything else replaces it. Opening a name that
// is not registered changes nothing.
class TabRouter {
public:
    static TabRouter& shared();

    using Factory = std::function<std::shared_ptr<ViewController>()>;
    void registerClass(const std::string& name, const std::string& className, Factory factory);
    template <class T>
    void registerClass(const std::string& name)
    {
        registerClass(name, T::classInfo().name(), [] { return make<T>(); });
    }
    void registerInstance(const std::string& name, std::shared_ptr<ViewController> screen);
    bool isRegistered(const std::string& name) const;

    View* view();
    std::shared_ptr<View> sharedView();

    // Shows the named tab's screen; false when the name is not registered.
    bool open(const std::string& name, bool animated);
    const std::string& currentName() const { return currentName_; }
    ViewController* current() const { return current_.get(); }
    // The screen registered under a name, if it was made.
    ViewController* screenFor(const std::string& name) const;
    // Whether the screen is one of the tab screens made so far, shown or not.
    bool holds(const ViewController* screen) const;
    // The screen whose view the router's view is in; nullptr when none.
    ViewController* host() const;

    static constexpr double kSwitchDuration = 0.3;

    // Forgets every name and screen (tests start clean).
    void reset();

private:
    struct Entry {
        std::string className;
        Factory factory;
        std::shared_ptr<ViewController> screen;
    };
    std::map<std::string, Entry> entries_;
    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> current_;
    std::string currentName_;
    std::shared_ptr<Timer> switching_;
    std::function<void()> finishSwitch_;
    std::unique_ptr<Motion> switchMotion_;

    void finishSwitching();
};

}  // namespace platform
