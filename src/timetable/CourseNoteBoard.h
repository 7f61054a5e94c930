/*
 * Declares the board that shows one course's notes in a table, a page at a time. The caller sets
 * the course note with setDictCourseNote before the board is used. The board keeps the notes shown
 * in arrayNotes_ for the table callbacks, the note being acted on in dictSelNote_, its place in
 * the list in paging_ and the requests still out in pending_. Replies reach handleRequest and are
 * told apart by the tags declared here.
 */
#pragma once

#include "core/BaseBoard.h"
#include "core/PageCursor.h"
#include "core/RequestSubjects.h"
#include "platform/base/Value.h"
#include "platform/ui/TableView.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class ImageView;
}

// "我的笔记": the notes of one course, page by page, under the course's name. Own notes are
// deleted from here (no confirmation), any note praised, its comments opened and its pictures
// shown full screen.
class CourseNoteBoard : public BaseBoard {
public:
    // Server paths for the list, delete and praise requests, each sent to the app's server.
    static constexpr const char* kListPath = "app/my/get_course_note_by_course_id.action";
    static constexpr const char* kDeletePath = "app/course/del_course_note.action";
    static constexpr const char* kPraisePath = "app/course/add_note_praise.action";
    // Request tags that mark which reply is which in handleRequest; kTagList and kTagOwnList are
    // the two values listTag chooses between.
    static constexpr int kTagList = 9527;
    static constexpr int kTagOwnList = 9531;
    static constexpr int kTagDelete = 9529;
    static constexpr int kTagPraise = 9530;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DEL_NOTE();
    static std::string LIKE_NOTE();
    static std::string COMMENT();

    // The note whose course is listed (`courseName`, `courseId`, `userId`).
    void setDictCourseNote(platform::Value note) { dictCourseNote_ = std::move(note); }
    const platform::Value& dictCourseNote() const { return dictCourseNote_; }
    void setIsUserHomePageEnter(bool value) { isUserHomePageEnter_ = value; }
    bool isUserHomePageEnter() const { return isUserHomePageEnter_; }

    const platform::Value& arrayNotes() const { return arrayNotes_; }
    int pageOffset() const { return paging_.pageOffset(); }
    // 9531 for one's own note opened from a home page, else 9527.
    int listTag() const;
    void refresh();
    void more();
    void showFullImage(const platform::Value& pics, platform::ImageView& imgV, size_t index);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_CourseNoteBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void loadContent();
    void getCourseNote();
    void deleteNote(const platform::Value& note);
    void praise(const platform::Value& note);
    void openComments(const platform::Value& note);
    void handleSuccess(platform::FormRequest& request, const platform::Value& subject, const platform::Value& result);
    void showPage(const platform::Value& notes, bool firstPage);

    platform::Value dictCourseNote_;
    bool isUserHomePageEnter_ = false;
    // Starts as an empty array, so the table has no rows and arrayNotes reads as an empty list
    // before any page has arrived.
    platform::Value arrayNotes_ = platform::Value::array();
    // The single note a delete, praise or comment action currently concerns, kept apart from the
    // list itself.
    platform::Value dictSelNote_;
    PageCursor paging_;
    // The requests sent and not yet answered, with what each was about.
    RequestSubjects pending_;
};
