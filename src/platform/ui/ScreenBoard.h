#pragma once

#include "platform/base/NoticeCenter.h"
#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <string>

namespace platform {

class BoardStack;
class NaviBar;
class UISignal;

enum class BarSide { Left, Right };

// The screen base: the controller's events arrive at the screen itself as the signals of
// ScreenBoard, in the platform's order:
//   first use of the view: CREATE_VIEWS, LAYOUT_VIEWS, LOAD_DATAS
//   size change of the view: LAYOUT_VIEWS
//   showing and hiding: WILL_APPEAR, DID_APPEAR, WILL_DISAPPEAR, DID_DISAPPEAR
//   destruction with a loaded view: FREE_DATAS, DELETE_VIEWS (then unload)
// A screen handles them in its handler for the key "ScreenBoard" (handleUISignal_ScreenBoard),
// and the navigation bar's LEFT_TOUCHED and RIGHT_TOUCHED in its handler for "NaviBar".
// Code may send any of them to a screen (sendUISignal), which only delivers them.
//
// Destroying a screen cancels its requests, invalidates the timers it owns and removes its
// observers, so no callback reaches a dead screen.
class ScreenBoard : public ViewController {
public:
    ScreenBoard();
    ~ScreenBoard() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static std::string CREATE_VIEWS();
    static std::string DELETE_VIEWS();
    static std::string LAYOUT_VIEWS();
    static std::string LOAD_DATAS();
    static std::string FREE_DATAS();
    static std::string WILL_APPEAR();
    static std::string DID_APPEAR();
    static std::string WILL_DISAPPEAR();
    static std::string DID_DISAPPEAR();

    // The default handlers: nothing happens.
    void handleUISignal_ScreenBoard(UISignal&) {}
    void handleUISignal_NaviBar(UISignal&) {}

    // The screen's own stack (or the one it is shown in).
    BoardStack* stack() const { return navigationController(); }

    // Sends a signal to this screen itself.
    bool sendUISignal(const std::string& name, Value object = Value());

    // Observes a notification for the screen's life.
    void observe(const std::string& name, std::function<void(const Notice&)> handler);
    void stopObserving(const std::string& name);

    // The navigation bar of the screen's stack.
    NaviBar* naviBar() const;
    void showNavigationBar(bool animated);
    void hideNavigationBar(bool animated);
    // A bar button whose touch reaches this screen as LEFT_TOUCHED or RIGHT_TOUCHED.
    void showBarButton(BarSide side, BarButton button);
    void hideBarButton(BarSide side);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void willDestroy() override;

private:
    Size laidOutSize_{-1, -1};
    void sendEvent(const std::string& name);
};

}  // namespace platform
