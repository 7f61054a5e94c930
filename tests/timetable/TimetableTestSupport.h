#pragma once

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/View.h"
#include "support/ReplyBodies.h"
#include "timetable/ScheduleView.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace timetable_test {

// The lesson media lists, which the lesson detail and the curriculum page both ask for.
constexpr const char* kVideosPath = "app/course/get_course_video.action";
constexpr const char* kFilesPath = "app/course/get_course_res.action";

// Reply bodies: accepted (with the result when there is one) or refused with this status.
using reply_bodies::ok;
using reply_bodies::status;

// Wednesday 2026-03-11, 10:30 in the zone below.
constexpr double kTimetableNow = 1773196200;
constexpr const char* kTimetableZone = "CST-8";
constexpr const char* kTimetableDay = "2026-03-11";

// The test's time zone, the old one back when it ends.
class FixedZone {
public:
    FixedZone()
    {
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        ::setenv("TZ", kTimetableZone, 1);
        ::tzset();
    }
    ~FixedZone()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

// The test clock on 2026-03-11 at this time of day ("HH:mm").
inline void setClock(const std::string& hhmm)
{
    int minutes = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
    platform::RunLoop::main().setWallTime(kTimetableNow - (10 * 60 + 30) * 60 + minutes * 60);
}

inline platform::Value lesson(const std::string& name, int begin, int end, const std::string& from,
                              const std::string& to, const std::string& day = kTimetableDay, bool signedIn = false)
{
    return platform::Value::dict({{"id", name.size() * 100 + static_cast<size_t>(begin)},
                                  {"courseId", 31},
                                  {"courseName", name},
                                  {"teachTime", day},
                                  {"classNumBegin", begin},
                                  {"classNumEnd", end},
                                  {"classBeginTime", from},
                                  {"classEndTime", to},
                                  {"signStatus", signedIn},
                                  {"teachBuildName", "第一教学楼"},
                                  {"classroomName", "A101"}});
}

// The lesson blocks a day view drew, in drawing order.
inline std::vector<platform::SignalButton*> blocksOf(const ScheduleView& day)
{
    std::vector<platform::SignalButton*> blocks;
    if (!day.myScrollView()) return blocks;
    for (const auto& v : day.myScrollView()->subviews())
        if (auto* b = dynamic_cast<platform::SignalButton*>(v.get()); b && b->signal() == ScheduleView::DETAIL())
            blocks.push_back(b);
    return blocks;
}

// The control of a block that sends this signal; null when the block has none.
inline platform::View* controlOf(const platform::View& block, const std::string& signal)
{
    for (const auto& v : block.subviews()) {
        if (auto* b = dynamic_cast<platform::SignalButton*>(v.get()); b && b->signal() == signal) return b;
        if (v->tapSignal() == signal) return v.get();
    }
    return nullptr;
}

}  // namespace timetable_test
