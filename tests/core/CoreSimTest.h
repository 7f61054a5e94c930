#pragma once

#include "platform/net/SimHttpFixture.h"

#include "core/LoginStore.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/Window.h"

#include <memory>

// The simulator, a shown key window for tips and alerts, and a clean login state whose school
// is the simulator.
class CoreSimTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        platform::resetInterfaceState();
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
        for (const char* key : {"hasLogin", "teacher", "userInfo", "school", "downloadType"})
            platform::UserDefaults::standard().remove(key);
        LoginStore::setSchool(platform::Value::dict({{"schoolId", 1}, {"schoolServiceURL", sim_->baseUrl()}}));
    }

    void TearDown() override
    {
        platform::resetInterfaceState();
        window.reset();
        SimHttpTest::TearDown();
    }

    std::shared_ptr<platform::Window> window;
};
