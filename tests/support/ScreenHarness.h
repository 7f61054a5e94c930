#pragma once

#include "platform/net/CastPorts.h"
#include "platform/gfx/Geometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TempFolder;

namespace schoolsim {
class SchoolSim;
struct SimRequest;
}  // namespace schoolsim

namespace platform {
class AlertView;
class Value;
class BoardStack;
class View;
class ViewController;
class Window;
}  // namespace platform

// A screen test as a user sees it. Each test runs in a data folder of its own, with the run loop
// on its test clock and an in-process simulator (HTTP server, classroom peer, gateway peer on free
// loopback ports) as the platform host and the cast gateway. boot() brings the window up; the
// test then taps, types, moves time and pumps real I/O, and reads what the screen shows. When a
// test fails, the visible view tree is printed.
//
// Time stands still unless advance() moves it; replies from the simulator arrive only while
// pumpUntil() runs, in real time: a step that depends on one waits until it was handled.
class ScreenHarness : public ::testing::Test {
protected:
    ScreenHarness();
    ~ScreenHarness() override;

    void SetUp() override;
    void TearDown() override;

    // Brings the application's window up, once everything else is in place. This one shows an
    // empty key window (window_) for the test to put screens on; a harness that starts the
    // real application overrides it, and sets window_ to the application's window.
    virtual void boot();
    // Undoes boot(), first thing when the test ends.
    virtual void shutDown();

    // Makes a stack of that name with the screen as its first, the window's root.
    platform::BoardStack* showScreen(std::shared_ptr<platform::ViewController> screen,
                                     const std::string& stackName = "main");

    // ---- the user ----
    // A tap at a screen point; the view hit (none: nothing takes touches there).
    platform::View* tap(platform::Point screen);
    // A tap at the view's centre; a failure when the view is not shown.
    void tap(platform::View& view);
    // Taps the one shown view with this text (a button, a label, a cell); a failure when none
    // or more than one shows it. The view tapped, or null.
    platform::View* tapText(std::string_view text);
    // Taps the field (so its delegate is asked, as for a finger) and types into it.
    void type(platform::View& field, const std::string& text);
    // Moves the test clock, running timers and delayed calls on the way.
    void advance(double seconds);
    // Runs real I/O (and what it posts) until the condition holds; false when the real-time
    // guard (against hangs only) ran out first. Time stands still meanwhile.
    [[nodiscard]] bool pumpUntil(const std::function<bool()>& condition,
                                 std::chrono::milliseconds guard = std::chrono::milliseconds(30000));

    // ---- what the screen shows ----
    platform::Window* window() const { return window_.get(); }
    // The screen in front: the root, or what it presents, down to the top of a stack.
    platform::ViewController* visibleScreen() const;
    // The stack the visible screen stands on.
    platform::BoardStack* topStack() const;
    // The last child screen of the window's root of this kind (a photo browser shown over all); null
    // when none.
    template <class Screen>
    Screen* rootChild() const
    {
        Screen* found = nullptr;
        for (const auto& child : rootChildren())
            if (auto* screen = dynamic_cast<Screen*>(child.get())) found = screen;
        return found;
    }
    // The one shown view with this text; null when none or several show it.
    platform::View* viewWithText(std::string_view text) const;
    // The text of the tip showing (ToastCenter's, else HudToast's); empty when none shows.
    std::string tipText() const;
    // The topmost alert; null when none shows.
    platform::AlertView* shownAlert() const;
    std::string alertTitle() const;
    std::string alertMessage() const;
    std::vector<std::string> alertButtons() const;
    // Taps the button of the shown alert with this title; a failure when there is none.
    void pressAlertButton(const std::string& title);
    // Every shown window's view tree, one line per view (class, frame, text, state).
    std::string screenDump() const;
    // Saves a picture of every shown window as a PNG file (2 pixels a point); false when it
    // could not be written.
    bool snapshot(const std::string& path) const;

    // ---- the simulator ----
    schoolsim::SchoolSim& sim() { return *sim_; }
    // Requests to a path as written after the base address ("app/x/y.action"), in order.
    // The simulator's next reply to a path; a dropped connection stands until scripts are
    // cleared, so that the HTTP layer's own retry on a reused connection is dropped too.
    void reply(const std::string& path, const platform::Value& body);
    void replyStatus(const std::string& path, int httpStatus);
    void dropConnection(const std::string& path);
    // Waits until `count` requests to the path have arrived and every reply on its way has
    // been handled (repliesHandled): replies come in real time, so a step that depends on one
    // must not go on before it was handled, nor let it land on the step after.
    [[nodiscard]] bool waitForRequestsTo(const std::string& path, size_t count);
    // Whether the client has handled (run the handlers of) every reply from the simulator to
    // the requests it has sent; requests the simulator holds stalled do not count.
    bool repliesHandled() const;
    // Real I/O for a short real-time span, so that late requests or replies would show, then
    // until every reply on its way has been handled.
    void pumpFor(int milliseconds = 150);
    // Every simulator request's path, in order of arrival.
    std::vector<std::string> requestPaths();
    std::vector<schoolsim::SimRequest> requestsTo(const std::string& path) const;
    std::string dataDir() const;

    std::shared_ptr<platform::Window> window_;

private:
    const std::vector<std::shared_ptr<platform::ViewController>>& rootChildren() const;

    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<schoolsim::SchoolSim> sim_;
    std::string savedDataDir_;
    std::string savedHost_;
    platform::CastPorts savedPorts_;
    // Transfers an earlier test left behind (their replies never to be handled).
    std::set<std::uint64_t> earlierTransfers_;
};
