#pragma once

#include "core/BaseBoard.h"
#include "core/CVScrollPageViewController.h"
#include "core/ReplyHandler.h"
#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"

#include <array>
#include <ctime>
#include <memory>
#include <string>

namespace platform {
class Label;
class SignalButton;
}  // namespace platform

class ScheduleView;

// The timetable, tab 0 of the main screen: a strip of five days (at first from two days back to
// two days ahead, today in the middle) over the chosen day's lessons. Choosing a day asks the
// school server for its lessons by role; the arrows move the strip five days without changing
// the chosen day. A paged container under the strip chooses days as it is swiped.
class ClassRoomBoard : public BaseBoard, public CVScrollPageViewDeleage {
public:
    ClassRoomBoard();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Signals of the strip.
    static std::string WEEK();
    static std::string PRE();
    static std::string NEXT();

    static constexpr int kTagTeacherDay = 9527;
    static constexpr int kTagStudentDay = 9528;
    static constexpr int kColumns = 5;
    static constexpr std::time_t kDay = 86400;

    void initDate();
    void loadContent();
    // Chooses a column (0 to 4) and fetches its day; another value greys every column and
    // fetches the day already chosen.
    void setSelDate(long column);
    void updateWeekView();
    void getTeacherCourseSchedule();
    void getStudentCourseSchedule();
    void showScheduleView(const platform::Value& lessons);

    void handleRequest(platform::FormRequest& request) override;
    void handleUISignal_ClassRoomBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    std::shared_ptr<platform::View> scrollPageViewViewForPageAtIndex(CVScrollPageViewController& container,
                                                                      size_t index) override;
    void didScrollToPageAtIndex(size_t index) override;

    std::time_t dateIndex0() const { return dateIndex0_; }
    int weekdayIndex0() const { return weekdayIndex0_; }
    std::time_t dateSel() const { return dateSel_; }
    const platform::Value& arrayCourse() const { return arrayCourse_; }
    CVScrollPageViewController* pageCtrl() const { return pageCtrl_.get(); }
    ScheduleView* schedule() const { return schedule_.get(); }
    platform::Label* lbWeek(int column) const { return lbWeek_.at(column).get(); }
    platform::Label* lbDate(int column) const { return lbDate_.at(column).get(); }
    platform::View* line(int column) const { return line_.at(column).get(); }

private:
    // Colours and underlines with one column chosen (none for a column outside the strip).
    void markColumn(long column);
    void fetchDayByRole();
    // Whether a day reply is for the day chosen now; replies for a day left behind are not shown.
    bool isForChosenDay(const platform::FormRequest& request) const;
    void handleDayReply(const platform::FormRequest& request, const ReplyHandler::Reply& reply);
    std::string dayText(std::time_t moment) const;

    std::array<std::string, 7> weeks_;
    std::time_t dateIndex0_ = 0;
    int weekdayIndex0_ = 0;
    std::time_t dateSel_ = 0;
    bool built_ = false;
    std::array<std::shared_ptr<platform::Label>, kColumns> lbWeek_;
    std::array<std::shared_ptr<platform::Label>, kColumns> lbDate_;
    std::array<std::shared_ptr<platform::View>, kColumns> line_;
    std::array<std::shared_ptr<platform::SignalButton>, kColumns> btn_;
    std::shared_ptr<CVScrollPageViewController> pageCtrl_;
    std::shared_ptr<ScheduleView> schedule_;
    // Where the container and the day view lie, fixed when the container is made.
    platform::Rect dayArea_;
    platform::Value arrayCourse_;
};
