#pragma once

#include "SimScript.h"

#include "platform/base/Value.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// The sample school's rooms and roll calls, answered in code because teachers change them: a
// roll call for every lesson (a dozen students, some signed, two of one name, one holding the
// sign-assistant right), its attendance counts, flips and grants kept in memory so that later
// replies follow them; the buildings of the day lessons with their floors and classrooms; the
// gateway of a classroom (the simulator's own gateway peer, on loopback); and the lesson under
// way, or none when the simulator is told there is none ("0", so the cast opens the chooser).
class SimCampus {
public:

    static bool handles(std::string_view path);
    SimReply replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl);

    // The lesson under way names the classroom peer's port (0 while none runs).
    void setNoLessonUnderWay(bool none) { noLessonUnderWay_ = none; }
    void setClassroomPort(int port) { classroomPort_ = port; }

private:
    struct RollCall {
        platform::Value rows;
        std::string power;
    };
    RollCall& rollCallOf(const std::string& courseSchedId);
    SimReply studentList(const SimRequest& request, const std::string& baseUrl);
    SimReply attendance(const SimRequest& request);
    SimReply flip(const SimRequest& request);
    SimReply grant(const SimRequest& request);
    SimReply lessonUnderWay() const;

    std::mutex mutex_;
    std::map<std::string, RollCall> rollCalls_;
    std::atomic<bool> noLessonUnderWay_ = false;
    std::atomic<int> classroomPort_ = 0;
};

}  // namespace schoolsim
