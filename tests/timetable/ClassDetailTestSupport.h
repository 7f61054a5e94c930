#pragma once

#include "support/AppHarness.h"
#include "support/RequestFields.h"
#include "timetable/TimetableTestSupport.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"

#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/ClassDetailCell.h"

#include <memory>
#include <string>
#include <vector>

namespace detail_test {

using timetable_test::kFilesPath;
using timetable_test::kVideosPath;
using timetable_test::ok;
using timetable_test::status;

constexpr const char* kLessonsPath = "app/course/get_course_character.action";
constexpr const char* kNotesPath = "app/course/get_course_note.action";
constexpr const char* kCountersPath = "app/course/get_course_data.action";
constexpr const char* kDeletePath = "app/course/del_course_note.action";
constexpr const char* kCommentPath = "app/course/add_course_note_comment.action";
constexpr const char* kPraisePath = "app/course/add_note_praise.action";
constexpr const char* kRatingPath = "app/course/add_evaluate.action";

// Lesson n (from 1) of course 31: id 100 + n, on 2015-03-0n, a Monday lesson at 08:00.
inline platform::Value lessonNo(int n)
{
    std::string day = "2015-03-0" + std::to_string(n);
    return platform::Value::dict({{"id", 100 + n},
                                  {"courseId", 31},
                                  {"courseName", "高等数学"},
                                  {"teachTime", day},
                                  {"weekDay", "周一"},
                                  {"orderNum", n},
                                  {"orderNumChar", std::to_string(n)},
                                  {"classBeginTime", "08:00"},
                                  {"teacherName", "张老师"},
                                  {"teacherPicUrl", "http://127.0.0.1:1/t.png"}});
}

inline platform::Value lessonList(int count)
{
    platform::Value list = platform::Value::array();
    for (int n = 1; n <= count; ++n) list.append(lessonNo(n));
    return list;
}

using request_fields::fieldOf;

inline platform::Value note(int id, int userId, const std::string& text = "笔记")
{
    return platform::Value::dict({{"id", id},
                                  {"userId", userId},
                                  {"userNickName", "用户" + std::to_string(id)},
                                  {"createDate", ""},
                                  {"content", text},
                                  {"praiseNum", "0"},
                                  {"commentNum", 0}});
}

// n picture records of a note.
inline platform::Value pics(int n)
{
    platform::Value list = platform::Value::array();
    for (int i = 0; i < n; ++i)
        list.append(platform::Value::dict({{"url", "http://127.0.0.1:1/p" + std::to_string(i) + ".png"}}));
    return list;
}

inline platform::Value comments(int count, const std::string& content = "好[微笑]")
{
    platform::Value list = platform::Value::array();
    for (int i = 0; i < count; ++i)
        list.append(platform::Value::dict({{"commentUserName", "甲" + std::to_string(i)}, {"content", content}}));
    return list;
}

// The lesson detail on a stack of its own, signed in, against the simulator.
class DetailHarness : public AppHarness {
protected:
    void boot() override { ScreenHarness::boot(); }

    // Opens the detail on the lesson; the lesson list, the notes and the counters answer with
    // what the test scripted (the sample school otherwise). Waits until the four opening
    // requests were answered and handled.
    ClassDetailBoard& open(const platform::Value& lesson, bool teacher = true)
    {
        signIn(teacher);
        EmojiTable::shared() = EmojiTable::fromBundle();
        platform::Value school = LoginStore::school();
        school.set("veURL", schoolUrl());
        LoginStore::setSchool(school);
        board_ = platform::make<ClassDetailBoard>();
        board_->setDictCourse(lesson);
        showScreen(board_);
        platform::Window::layoutAll();
        EXPECT_TRUE(waitForRequestsTo(kLessonsPath, 1));
        EXPECT_TRUE(waitForRequestsTo(kNotesPath, 2));
        EXPECT_TRUE(waitForRequestsTo(kCountersPath, 1));
        return *board_;
    }
    // Opens with this lesson list (none: the list request fails) and no notes.
    ClassDetailBoard& openWith(const platform::Value& lesson, const platform::Value& list, bool teacher = true)
    {
        if (list.isAbsent())
            reply(kLessonsPath, status(1, "无"));
        else
            reply(kLessonsPath, ok(list));
        reply(kNotesPath, status(2));
        reply(kNotesPath, status(2));
        ClassDetailBoard& opened = open(lesson, teacher);
        advance(2);   // the failed list's tip gone, so that taps reach the screen
        return opened;
    }
    void answerNotes(const platform::Value& notes) { reply(kNotesPath, ok(notes)); }
    // The detail of lesson 2 of 3 showing these notes.
    void openShowing(const platform::Value& notes)
    {
        reply(kLessonsPath, ok(lessonList(3)));
        answerNotes(notes);
        answerNotes(notes);
        open(lessonNo(2));
        ASSERT_TRUE(pumpUntil([&] { return rows().size() == notes.count(); }));
    }

    ClassDetailBoard& board() const { return *board_; }

    // Taps the view near its left end, bottom edge: the layout lets the counters lie over the
    // rating label's right part and the order button over the first row's top right.
    void tapAtLeft(platform::View& view)
    {
        platform::Window::layoutAll();
        platform::Rect f = view.screenFrame();
        tap(platform::Point{f.x + 4, f.y + f.height / 2});
    }
    void tapNearBottom(platform::View& view)
    {
        platform::Window::layoutAll();
        platform::Rect f = view.screenFrame();
        tap(platform::Point{f.x + f.width / 2, f.maxY() - 3});
    }

    // The screen of that class in front once the push or presentation has run its course.
    template <class Screen>
    Screen* screenInFront()
    {
        for (int i = 0; i < 10 && !dynamic_cast<Screen*>(visibleScreen()); ++i) advance(0.5);
        return dynamic_cast<Screen*>(visibleScreen());
    }

    std::vector<ClassDetailCell*> rows() const
    {
        std::vector<ClassDetailCell*> cells;
        platform::Window::layoutAll();
        for (auto* cell : board_->myTableView->visibleCells())
            if (auto* row = dynamic_cast<ClassDetailCell*>(cell)) cells.push_back(row);
        return cells;
    }
    ClassDetailCell& row(size_t i) const
    {
        auto cells = rows();
        if (i >= cells.size()) throw std::out_of_range("no such row");
        return *cells[i];
    }

    std::shared_ptr<ClassDetailBoard> board_;
};

}  // namespace detail_test
