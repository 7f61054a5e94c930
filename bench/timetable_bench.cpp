// What one change of day costs the timetable: the stored reply of a full day (12 lessons) is
// parsed, handed to the day view, which rebuilds its rail and blocks, and the view is drawn
// into a 2-pixels-a-point picture. The goal is well inside one 16 ms frame: under 4 ms. And the
// same day with a megabyte in each lesson text: one run-loop turn under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>

#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/AppPaths.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "timetable/ScheduleView.h"

using namespace platform;

namespace {

constexpr int kLessons = 12;

// A day reply as the school server sends it: 12 one-hour lessons from 08:00 on.
std::string storedDayReply(bool megabytes = false)
{
    // A megabyte of a name, as a hostile server may send in every text of a lesson.
    auto text = [megabytes](const std::string& shortText) {
        if (!megabytes) return shortText;
        std::string made;
        while (made.size() < (size_t(1) << 20)) made += shortText;
        return made;
    };
    Value lessons = Value::array();
    for (int i = 0; i < kLessons; ++i) {
        char begin[8], end[8];
        std::snprintf(begin, sizeof begin, "%02d:00", 8 + i);
        std::snprintf(end, sizeof end, "%02d:50", 8 + i);
        lessons.append(Value::dict({{"id", 9000 + i},
                                    {"courseId", 300 + i % 4},
                                    {"courseName", text("第" + std::to_string(i + 1) + "节 高等数学")},
                                    {"teachTime", "2026-03-11"},
                                    {"weekDay", "周三"},
                                    {"orderNum", i + 1},
                                    {"orderNumChar", std::to_string(i + 1)},
                                    {"classNumBegin", i + 1},
                                    {"classNumEnd", i + 1},
                                    {"classBeginTime", begin},
                                    {"classEndTime", end},
                                    {"signStatus", i % 2 == 0},
                                    {"teachBuildName", text("第一教学楼")},
                                    {"classroomName", text("A" + std::to_string(101 + i))},
                                    {"classroomLatitude", 39.99},
                                    {"classroomLongitude", 116.32},
                                    {"teacherName", "张老师"},
                                    {"teacherPicUrl", ""},
                                    {"evaluateScore", 4.5},
                                    {"evaluateStatus", true}}));
    }
    return JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRCODE", 0}, {"ERRMSG", ""}, {"result", lessons}}));
}

struct DayScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<ScheduleView> day;
    std::string reply = storedDayReply();
    std::string megabyteReply = storedDayReply(true);

    DayScreen()
    {
        const std::string dir = std::filesystem::temp_directory_path() / "teacher-timetable-bench";
        std::filesystem::create_directories(dir);
        AppPaths::configure(dir);
        LoginStore::setTeacher(true);
        RunLoop::main().reset(true);
        // During the seventh lesson of that day, so the highlight is drawn too.
        RunLoop::main().setWallTime(1773196200 + 3 * 3600);
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        // The timetable's day view area on a 320 × 568 screen.
        day = make<ScheduleView>(Rect{0, 46, 320, 568 - 64 - 50 - 46});
        window->addSubview(day);
    }

    void changeDay()
    {
        std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(reply);
        day->setArrayCourse(envelope ? envelope->result() : Value());
        day->loadContent();
    }
};

DayScreen& dayScreen()
{
    static DayScreen* screen = new DayScreen;
    return *screen;
}

void rebuildDay(benchmark::State& state)
{
    DayScreen& screen = dayScreen();
    for (auto _ : state) screen.changeDay();
}
BENCHMARK(rebuildDay)->Unit(benchmark::kMillisecond);

void rebuildAndDrawDay(benchmark::State& state)
{
    DayScreen& screen = dayScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state) {
        screen.changeDay();
        drawViewTree(*screen.window, picture.painter());
    }
}
BENCHMARK(rebuildAndDrawDay)->Unit(benchmark::kMillisecond);

// The same day whose lesson names, buildings and rooms are a megabyte each: the day view rebuilt
// from the parsed reply and drawn are one turn of the run loop, with the measuring caches empty. The goal: under
// 100 ms of processor time.
void rebuildAndDrawMegabyteDay(benchmark::State& state)
{
    DayScreen& screen = dayScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state) {
        // The reply is parsed off the loop, as replies are.
        state.PauseTiming();
        TextMeasurer::clearCaches();
        std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(screen.megabyteReply);
        state.ResumeTiming();
        screen.day->setArrayCourse(envelope ? envelope->result() : Value());
        screen.day->loadContent();
        drawViewTree(*screen.window, picture.painter());
    }
    screen.changeDay();
}
BENCHMARK(rebuildAndDrawMegabyteDay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
