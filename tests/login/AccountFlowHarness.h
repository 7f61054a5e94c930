#pragma once

#include "support/ScreenHarness.h"

#include "platform/base/Value.h"
#include "platform/ui/ToastCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class TextField;
class ViewController;
}  // namespace platform

// The account screens on the screen harness: a stored school that is the simulator, no login,
// and the process-wide main screen and poller made afresh for each test. Tests put the screen
// they open with on a stack themselves (the screens that open them in the application are
// tested with those).
class AccountFlowHarness : public ScreenHarness {
protected:
    void SetUp() override;
    void TearDown() override;

    // The school the account screens are given: the simulator, of this verification type.
    platform::Value school(const std::string& verificationType = "0");
    // A stored login of another user, for requests that must not carry it.
    void storeOtherLogin();

    // A stand-in first screen (the role choice in the application) with the screen pushed on
    // its stack and the push finished.
    void openOnStack(std::shared_ptr<platform::ViewController> screen);
    // Lets a push or pop animation end.
    void finishAnimations();

    // The text fields of the screen in front, top to bottom.
    std::vector<platform::TextField*> fields() const;
    platform::TextField& field(size_t index) const;
    // Replaces a field's text as a paste would (keys a keyboard type refuses included).
    void paste(size_t index, const std::string& text);
    // Taps a view with this text after any message tip has closed (its mask swallows taps).
    void press(const std::string& text);

    void stallThenReply(const std::string& path, const platform::Value& body);

    // The style of the tip showing (None when none shows).
    platform::ToastCenter::Kind tipKind() const;
};
