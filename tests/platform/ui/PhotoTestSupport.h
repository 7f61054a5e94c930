/*
 * Shared fixture for photo tests. It sits on the simulated HTTP server, resets interface state and
 * the memory image cache, and shows a key window with a plain root controller, so no cached
 * picture carries over between tests. servePicture scripts a PNG reply of the given size at
 * files/<name>.png and returns its address. requestsFor counts the requests made to that same
 * path.
 */
#pragma once

#include "platform/net/SimHttpFixture.h"
#include "support/TinyPng.h"

#include "platform/net/WebImageCache.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <memory>
#include <string>

// The simulator serving pictures, and a shown key window with a root controller, on the test
// clock.
class PhotoSimTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        platform::resetInterfaceState();
        platform::WebImageCache::shared().clearMemory();
        window = std::make_shared<platform::Window>();
        window->setRootViewController(platform::make<platform::ViewController>());
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // The screen dump is printed before the reset, while the failed test's views are still in
        // place.
        if (HasFailure()) std::printf("%s", platform::ViewQuery::dumpScreen().c_str());
        // Interface state is reset first, then the window is dropped, and only then is the server
        // torn down.
        platform::resetInterfaceState();
        window.reset();
        SimHttpTest::TearDown();
    }

    // Serves a picture of the size at files/<name>.png and gives its address.
    std::string servePicture(const std::string& name, uint32_t width, uint32_t height)
    {
        std::string path = "files/" + name + ".png";
        http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(tinyPng(width, height), "image/png"))
                                .always());
        return url(path);
    }

    size_t requestsFor(const std::string& name) { return http().requestsTo("files/" + name + ".png").size(); }

    std::shared_ptr<platform::Window> window;
};
