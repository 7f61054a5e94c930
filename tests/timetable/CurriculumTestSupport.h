/*
 * Fixtures for testing the course-list page: builders for course and lesson records in the shape
 * the server returns, and a harness that signs in, points the school's media service at the
 * simulated server, pushes a CurriculumBoard and drives its table. The usual order is start(),
 * then openPage or openOwnPage, which waits for the course request, and then row, tapRow or
 * openCourse on the rows shown. Replies are queued before the action that sends their request, and
 * request counts are taken first, so each wait matches only the request that action caused.
 */
#pragma once

#include "support/AppHarness.h"
#include "timetable/TimetableTestSupport.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"

#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"
#include "timetable/CurriculumBoard.h"
#include "timetable/CurriculumCell.h"

#include <memory>
#include <string>

namespace curriculum_test {

using timetable_test::kFilesPath;
using timetable_test::kVideosPath;
using timetable_test::ok;

// Paths the page requests; tests queue replies on them and count the requests that reach them.
constexpr const char* kCoursesPath = "app/my/get_teacher_course.action";
constexpr const char* kCourseLessonsPath = "app/my/get_simple_course_char.action";
constexpr const char* kFriendPath = "app/friend/add_friend.action";
constexpr const char* kMenuPath = "media/webservices/app_lumo.shtml";
constexpr const char* kLogPath = "app/res/save_res_down_log.action";

// Only the id, name and isMyCourse vary between records; every other field is fixed, so rows
// differ only by these.
inline platform::Value course(long long id, const std::string& name, bool mine = true)
{
    return platform::Value::dict({{"id", id},
                                  {"courseName", name},
                                  {"beginDate", "20260301"},
                                  {"endDate", "20260710"},
                                  {"courseCharacters", 16},
                                  {"isMyCourse", mine}});
}

// A lesson belongs to the course whose id is passed as courseId; the weekday and order strings
// default to a single fixed slot.
inline platform::Value courseLesson(long long id, long long courseId, const std::string& teachTime = "2026-03-09",
                              const std::string& weekDay = "周一", const std::string& order = "3")
{
    return platform::Value::dict(
        {{"id", id}, {"courseId", courseId}, {"teachTime", teachTime}, {"weekDay", weekDay}, {"orderNumChar", order}});
}

// The application signed in (a teacher by default), the school's media service under
// "media/", and a course page pushed on the main stack.
class CurriculumHarness : public AppHarness {
protected:
    void start(bool teacher = true)
    {
        signIn(teacher);
        platform::Value school = LoginStore::school();
        // The media service is rewritten to sit under the simulated server's "media/" path. This
        // happens before startApp so the running app reads the changed record.
        school.set("veURL", schoolUrl() + "media/");
        LoginStore::setSchool(school);
        startApp();
    }

    platform::BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }

    // Pushes the page and waits for its course list, answered with `courses` (the sample
    // school's when absent).
    CurriculumBoard& openPage(const platform::Value& user, int type = 0,
                              const platform::Value& courses = platform::Value())
    {
        // The reply is queued before the push because the push itself triggers the course request.
        // When `courses` is absent, nothing is queued here.
        if (!courses.isAbsent()) reply(kCoursesPath, ok(courses));
        // The count is taken first, so waiting for before + 1 ignores course requests from earlier
        // pages.
        size_t before = requestsTo(kCoursesPath).size();
        page_ = platform::make<CurriculumBoard>();
        page_->setDictUser(user);
        // A type of 0 leaves the page's own default type untouched.
        if (type) page_->setType(type);
        mainStack().push(page_, false);
        platform::Window::layoutAll();
        EXPECT_TRUE(waitForRequestsTo(kCoursesPath, before + 1));
        // A second layout shows the rows built from the reply that just arrived.
        platform::Window::layoutAll();
        return *page_;
    }
    CurriculumBoard& openOwnPage(const platform::Value& courses = platform::Value())
    {
        return openPage(LoginStore::ownRecord(), 0, courses);
    }

    CurriculumBoard& page() const { return *page_; }
    platform::TableView& table() const { return *page_->myTableView; }
    CurriculumCell* row(int index) const
    {
        platform::Window::layoutAll();
        // Layout runs first so the row's cell exists. The cast yields null for any cell that is
        // not a CurriculumCell.
        return dynamic_cast<CurriculumCell*>(table().cellForRow({0, index}));
    }
    double rowHeight(int index) const { return table().rectForRow({0, index}).height; }
    // The first course's last lesson button sending this signal ("视频": PLAY, "课件": DOWNLOAD);
    // null when none shows.
    platform::View* lessonButton(const std::string& signal) const
    {
        platform::View* last = nullptr;
        // The loop keeps overwriting `last`, so when several buttons send the same signal the
        // later one wins.
        for (const auto& v : row(0)->contentView()->viewWithTag(CurriculumCell::kLessonListTag)->subviews())
            if (auto* b = dynamic_cast<platform::SignalButton*>(v.get()); b && b->signal() == signal) last = b;
        return last;
    }
    // A tap on the card's title area, away from the lesson buttons.
    void tapRow(int index)
    {
        CurriculumCell* cell = row(index);
        ASSERT_NE(cell, nullptr);
        // (160, 30) is in the cell's own coordinates; it is converted to screen space before the
        // tap.
        tap(cell->convertToScreen({160, 30}));
        platform::Window::layoutAll();
    }
    // Opens the row's course, whose lessons the server answers with.
    void openCourse(int index, const platform::Value& lessons)
    {
        size_t before = requestsTo(kCourseLessonsPath).size();
        reply(kCourseLessonsPath, ok(lessons));
        tapRow(index);
        // The earlier count makes this wait for the request the tap caused, not an older one.
        ASSERT_TRUE(waitForRequestsTo(kCourseLessonsPath, before + 1));
        platform::Window::layoutAll();
    }

    std::shared_ptr<CurriculumBoard> page_;
};

}  // namespace curriculum_test
