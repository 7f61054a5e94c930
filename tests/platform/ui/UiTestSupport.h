/*
 * Gives each UI test a freshly reset main run loop and interface state, and one key, visible
 * window, then undoes both afterwards.
 */
#pragma once

#include "platform/base/RunLoop.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>

// A shown key window on the test clock; prints the screen when a test fails.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RunLoop::main().reset(true);
        platform::resetInterfaceState();
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // The dump is taken before any reset, so it shows the failing test's own screen.
        if (HasFailure()) std::printf("%s", platform::ViewQuery::dumpScreen().c_str());
        platform::resetInterfaceState();
        window.reset();
        // The loop is reset on both sides, so work one test leaves queued cannot reach the next.
        platform::RunLoop::main().reset(true);
    }

    void advance(double secondsToMove) { platform::RunLoop::main().advance(platform::seconds(secondsToMove)); }

    std::shared_ptr<platform::Window> window;
};
