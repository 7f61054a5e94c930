#pragma once

#include "support/ScreenHarness.h"

#include "platform/base/Value.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <string>
#include <vector>

namespace schoolsim {
struct SimRequest;
}

// A screen that counts the replies it has handled to their end, so that a test can wait for a
// reply that shows nothing.
template <class Board>
class Counted : public Board {
public:
    void handleRequest(platform::FormRequest& request) override
    {
        Board::handleRequest(request);
        if (request.failed() || request.succeeded()) ++handled;
    }
    int handled = 0;
};

// The account screens on the screen harness: a signed-in teacher whose school is the simulator
// (a school of verification type "0", so that account safety is offered), each screen pushed
// over a first screen as its opener pushes it.
class AccountScreenHarness : public ScreenHarness {
protected:
    static constexpr const char* kUserId = "7";
    static constexpr const char* kSessionId = "s-7";
    static constexpr const char* kPhone = "13800000000";

    void SetUp() override;

    // The login state the tests start from; the record keeps a field no screen reads.
    void storeLogin(const std::string& verificationType = "0");
    platform::Value storedRecord() const;

    // Shows a first screen and pushes the screen over it.
    template <class T>
    std::shared_ptr<T> open()
    {
        auto screen = platform::make<T>();
        pushOverFirst(screen);
        return screen;
    }
    void pushOverFirst(const std::shared_ptr<platform::ViewController>& screen);
    platform::ViewController* firstScreen() const;
    // Touches the back button, or the right button, of the navigation bar, and lets the
    // move end.
    void tapBack();
    void tapRightBarButton();
    // Lets a shown tip close itself, so that the next touch reaches the screen.
    void letTipClose();

    void replyText(const std::string& path, const std::string& text);
    // The next reply waits until the test releases it.
    void stallReply(const std::string& path, const platform::Value& body);
    void releaseStalls();
    schoolsim::SimRequest lastRequestTo(const std::string& path) const;

    static std::vector<std::string> fieldNames(const schoolsim::SimRequest& request);
};
