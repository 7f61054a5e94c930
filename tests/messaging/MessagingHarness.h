#pragma once

#include "support/AppHarness.h"
#include "support/ReplyBodies.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/EmojiTable.h"
#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace messaging_test {

// The search screen asks one of these by the kind of user searched for.
constexpr const char* kSearchStudents = "app/friend/search_student_user.action";
constexpr const char* kSearchTeachers = "app/friend/search_teacher_user.action";

using reply_bodies::ok;
using reply_bodies::status;

}  // namespace messaging_test

// A messaging screen on a stack of its own, signed in (user "7"), against the simulator.
class MessagingHarness : public AppHarness {
protected:
    void boot() override { ScreenHarness::boot(); }
    void SetUp() override
    {
        AppHarness::SetUp();
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    void TearDown() override
    {
        AppHarness::TearDown();
        EmojiTable::shared() = EmojiTable();
    }

    template <class Screen>
    Screen& open(std::shared_ptr<Screen> screen, bool teacher = true)
    {
        signIn(teacher);
        showScreen(screen);
        platform::Window::layoutAll();
        return *screen;
    }
    void settle(const std::string& path, size_t n) { ASSERT_TRUE(waitForRequestsTo(path, n)) << path; }
    void hold(const std::string& path) { sim().http().script(path, schoolsim::SimScript::fixture().stallFirst()); }
    [[nodiscard]] bool held(const std::string& path, size_t n)
    {
        return pumpUntil([&] { return sim().http().stalledCount(path) == n; });
    }
};
