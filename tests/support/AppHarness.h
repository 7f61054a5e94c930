#pragma once

#include "support/ScreenHarness.h"

#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace schoolsim {
class ClassroomPeer;
class GatewayPeer;
}  // namespace schoolsim

class AppDelegate;

// The whole application on the screen harness, started as teacher-client starts it, with every
// object a run leaves behind reset so that each test is a new process. The phone is at
// 192.168.1.23 on "en0".
//
// boot() leaves the application off, so that a test first stores the state it starts from
// (signIn, badge flags, conversations); startApp() then launches it.
class AppHarness : public ScreenHarness {
public:
    // What the cast button and the class start ask the school (the lesson under way, the
    // classroom's gateway), and the tip when a cast could not be set up.
    static constexpr const char* kSocketInfo = "app/service/get_socket_info.action";
    static constexpr const char* kGateway = "app/tavrin/get_gateway_by_room_id.action";
    static constexpr const char* kCastFailed = "未能成功发送认证信息!";
    // The subjects' catalogue, which the resource and question bank screens ask for first.
    static constexpr const char* kCatalogue = "app/common/init_static.action";

protected:
    static constexpr const char* kUserId = "7";
    static constexpr const char* kSessionId = "s-7";
    static constexpr const char* kPhoneAddress = "192.168.1.23";

    void SetUp() override;
    void boot() override;
    void shutDown() override;

    // A stored login of the teacher (or student) role with the simulator as school.
    void signIn(bool teacher = true);
    // The school alone, no login.
    void storeSchool();
    // Launches the application and waits until the timetable's first day, and every other
    // reply of the launch, has been handled.
    void startApp();
    AppDelegate& app() const;

    // The one shown view with this text, or the first of several; null when none shows it.
    platform::View* findText(const std::string& text) const;
    using ScreenHarness::tap;
    platform::View* tapAt(double x, double y) { return tap(platform::Point{x, y}); }

    // Class started with the main tab bar's centre button, the lesson given as the server's
    // reply; false when the in-class mode did not come.
    [[nodiscard]] bool enterClass(const platform::Value& lessonRecord);
    // A lesson under way in the simulator's classroom, with its gateway.
    platform::Value lesson(long long courseSchedId = 12, const std::string& gateway = "127.0.0.1");
    // In the open classroom chooser, a building, a floor and the classroom of that id picked
    // through the three lists (their replies scripted), then "完成".
    void chooseClassroom(const std::string& classroomId);
    schoolsim::ClassroomPeer& classroom();
    schoolsim::GatewayPeer& gateway();
    std::string schoolUrl();

private:
    static void resetProcessState();
    std::string savedInterface_;
};
