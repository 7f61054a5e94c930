/*
 * Runs the timetable screen: a five-day strip with arrows, a paged container beneath it, and a day
 * view showing the lessons the school server returns for the chosen day. The strip's first day
 * (dateIndex0_) and its weekday drive every label. The chosen day (dateSel_) is set only by
 * marking a column, and it is what each request sends as `dateStr`. Taps on the strip, swipes of
 * the container, reappearing and, for students, a check-in notice all end in fetching the chosen
 * day by the user's role. A reply is drawn only if it still matches that day.
 */
#include "timetable/ClassRoomBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/DateFormat.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "timetable/ScheduleView.h"

using namespace platform;

namespace {

const Color kStripBackground = Color::rgb(236, 236, 236);
const Color kRoomGrey = Color::rgb(181, 181, 181);
const Color kClassRoomGreen = Color::rgb(74, 174, 61);

constexpr double kClassRoomStripHeight = 46;
constexpr double kClassRoomTabbarHeight = 50;
constexpr double kClassRoomBarsHeight = 64;
constexpr const char* kToday = "今天";
constexpr const char* kLoading = "正在加载";
constexpr const char* kTeacherDayPath = "app/course/get_teacher_course_sched.action";
constexpr const char* kStudentDayPath = "app/course/get_stu_course_sched.action";
constexpr const char* kCheckinSuccess = "checkinSuccess";
// A failed request shows the network alert; a failing status shows nothing.
const ReplyHandler::Rules kClassRoomReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                               ReplyHandler::Rules::Pass110::Never,
                                               ReplyHandler::Rules::FailureTip::None};

// The main run loop's wall clock, in whole seconds.
std::time_t wallNow() { return static_cast<std::time_t>(RunLoop::main().wallNow()); }

// 0 for Sunday through 6 for Saturday, in local time, which is the order of weeks_.
int weekdayOf(std::time_t moment)
{
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts.tm_wday;
}

// The strip shows days as MM.dd, and updateWeekView compares days by this same text.
std::string monthDay(std::time_t moment) { return DateFormat("MM.dd").format(moment); }

}  // namespace

ClassRoomBoard::ClassRoomBoard() : weeks_{"周日", "周一", "周二", "周三", "周四", "周五", "周六"} {}

const ClassInfo& ClassRoomBoard::classInfo()
{
    static const ClassInfo info("ClassRoomBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ClassRoomBoard", &ClassRoomBoard::handleUISignal_ClassRoomBoard),
                                    handler("ScreenBoard", &ClassRoomBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ClassRoomBoard::handleUISignal_NaviBar),
                                });
    return info;
}

std::string ClassRoomBoard::WEEK() { return signalName("ClassRoomBoard", "WEEK"); }
std::string ClassRoomBoard::PRE() { return signalName("ClassRoomBoard", "PRE"); }
std::string ClassRoomBoard::NEXT() { return signalName("ClassRoomBoard", "NEXT"); }

void ClassRoomBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // initDate must run before loadContent, which labels the strip from the first day; loadContent
    // also chooses today before the first fetch reads dateSel_.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("课堂");
        // Its touch is left to the base screen, which opens the menu.
        showBarButton(BarSide::Right, BarButton::image("navi_list1"));
        initDate();
        loadContent();
        fetchDayByRole();
        // A check-in refreshes the chosen day for students only.
        observe(kCheckinSuccess, [this](const Notice&) {
            if (!LoginStore::isTeacher()) getStudentCourseSchedule();
        });
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
        // Back from another tab or a pushed screen: the chosen day afresh, by the user's role.
        if (built_) fetchDayByRole();
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

// No back button; the right button opens the base screen's menu.
void ClassRoomBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::RIGHT_TOUCHED())) BaseBoard::handleUISignal_NaviBar(signal);
}

void ClassRoomBoard::handleUISignal_ClassRoomBoard(UISignal& signal)
{
    if (signal.is(WEEK())) {
        // The button's tag is its column, 0 to 4.
        View* sender = signal.sourceView();
        if (!sender) return;
        setSelDate(sender->tag());
        // The container is moved to the same page, so the strip and the pages stay in step.
        if (PageControl* dots = pageCtrl_ ? pageCtrl_->pageControl() : nullptr) {
            dots->setCurrentPage(sender->tag());
            pageCtrl_->changePage();
        }
    } else if (signal.is(PRE()) || signal.is(NEXT())) {
        // The arrows shift the strip by five days without choosing a day. From a Monday start,
        // NEXT moves the strip to the following Saturday, and the chosen day stays marked only if
        // it is still on the strip.
        dateIndex0_ += (signal.is(PRE()) ? -kColumns : kColumns) * kDay;
        weekdayIndex0_ = weekdayOf(dateIndex0_);
        updateWeekView();
    }
}

void ClassRoomBoard::initDate()
{
    // The strip starts two days back, so today falls in column 2.
    dateIndex0_ = wallNow() - 2 * kDay;
    weekdayIndex0_ = weekdayOf(dateIndex0_);
}

void ClassRoomBoard::loadContent()
{
    double W = view()->width(), H = view()->height();
    auto strip = make<View>(Rect{0, 0, W, kClassRoomStripHeight});
    strip->setBackgroundColor(kStripBackground);
    view()->addSubview(strip);

    // The labels share the width inside a 20-point margin on each side: at a width of 320, each
    // column is 56 points, starting at x 20, 76, 132, 188 and 244. The buttons instead split the
    // full width into five 64-point parts.
    double c = (W - 40) / kColumns;
    for (int i = 0; i < kColumns; ++i) {
        double x = 20 + i * c;
        // Column 2 is labelled as today; the others carry the weekday of their date.
        std::string week = i == 2 ? kToday : weeks_[(weekdayIndex0_ + i) % 7];
        lbWeek_[i] = BaseLabel::initLabel(week, Font::system(14), kRoomGrey, TextAlignment::Center);
        lbWeek_[i]->setFrame({x, 0, c, 36});
        strip->addSubview(lbWeek_[i]);

        lbDate_[i] = BaseLabel::initLabel(monthDay(dateIndex0_ + i * kDay), Font::system(11), kClassRoomGreen,
                                          TextAlignment::Center);
        lbDate_[i]->setFrame({x, 27, c, 13});
        strip->addSubview(lbDate_[i]);

        line_[i] = make<View>(Rect{x, 43, c, 3});
        line_[i]->setBackgroundColor(kClassRoomGreen);
        strip->addSubview(line_[i]);

        btn_[i] = make<SignalButton>(Rect{i * W / kColumns, 0, W / kColumns, kClassRoomStripHeight});
        btn_[i]->setBackgroundColor(Color::clear());
        btn_[i]->setTag(i);
        btn_[i]->setSignal(WEEK());
        strip->addSubview(btn_[i]);
    }

    // The arrows are added after the day buttons, so they lie above the outer buttons' edges.
    auto left = BaseButton::initBaseBtn(Image::named("left"), nullptr);
    left->setFrame({0, 0, 18, kClassRoomStripHeight});
    left->setSignal(PRE());
    strip->addSubview(left);
    auto right = BaseButton::initBaseBtn(Image::named("right"), nullptr);
    right->setFrame({W - 18, 0, 18, kClassRoomStripHeight});
    right->setSignal(NEXT());
    strip->addSubview(right);

    if (!pageCtrl_) {
        // The view is built at the full screen height and shortened once the main screen's bar
        // shows: the day view made later takes the same area, so it covers the container down
        // to the tab bar.
        dayArea_ = {0, kClassRoomStripHeight, W,
                    H - kClassRoomStripHeight - kClassRoomTabbarHeight - kClassRoomBarsHeight};
        pageCtrl_ = make<CVScrollPageViewController>();
        pageCtrl_->setFrame(dayArea_);
        pageCtrl_->view()->setHidden(false);
        pageCtrl_->view()->setBackgroundColor(Color::white());
        pageCtrl_->setDelegate(this);
        pageCtrl_->setPageCount(kColumns);
        // Below the visible area: the page dots never show.
        pageCtrl_->setPageControlFrame({0, 1140, W, 20});
        pageCtrl_->reloadData();
        // The container opens on the middle page, today's.
        pageCtrl_->pageControl()->setCurrentPage(2);
        pageCtrl_->changePage();
        view()->addSubview(pageCtrl_->view()->sharedView());
    }

    // Today chosen, without a request of its own: the first one follows at once.
    markColumn(2);
    built_ = true;
}

void ClassRoomBoard::markColumn(long column)
{
    // Every column is greyed first, so at most one stays marked.
    for (int i = 0; i < kColumns; ++i) {
        lbWeek_[i]->setTextColor(kRoomGrey);
        lbDate_[i]->setTextColor(kRoomGrey);
        line_[i]->setHidden(true);
    }
    // An out-of-range column leaves dateSel_ as it was.
    if (column < 0 || column >= kColumns) return;
    auto i = static_cast<size_t>(column);
    lbWeek_[i]->setTextColor(kClassRoomGreen);
    lbDate_[i]->setTextColor(kClassRoomGreen);
    line_[i]->setBackgroundColor(kClassRoomGreen);
    line_[i]->setHidden(false);
    // On the first strip, column 3 gives tomorrow.
    dateSel_ = dateIndex0_ + column * kDay;
}

void ClassRoomBoard::setSelDate(long column)
{
    markColumn(column);
    fetchDayByRole();
}

void ClassRoomBoard::updateWeekView()
{
    // The today label follows the date, so after the arrows it may sit in any column or in none.
    std::string today = monthDay(wallNow());
    std::string chosen = monthDay(dateSel_);
    for (int i = 0; i < kColumns; ++i) {
        std::string date = monthDay(dateIndex0_ + i * kDay);
        lbWeek_[i]->setText(date == today ? kToday : weeks_[(weekdayIndex0_ + i) % 7]);
        lbDate_[i]->setText(date);
        bool isChosen = date == chosen;
        lbWeek_[i]->setTextColor(isChosen ? kClassRoomGreen : kRoomGrey);
        lbDate_[i]->setTextColor(isChosen ? kClassRoomGreen : kRoomGrey);
        line_[i]->setHidden(!isChosen);
    }
}

void ClassRoomBoard::fetchDayByRole()
{
    if (LoginStore::isTeacher())
        getTeacherCourseSchedule();
    else
        getStudentCourseSchedule();
}

void ClassRoomBoard::getTeacherCourseSchedule()
{
    // Only the teacher request shows a loading toast.
    ToastCenter::shared().showLoading(kLoading);
    ServerRequest::signedIn(this, kTeacherDayPath).field("dateStr", dayText(dateSel_)).send(kTagTeacherDay);
}

void ClassRoomBoard::getStudentCourseSchedule()
{
    ServerRequest::signedIn(this, kStudentDayPath).field("dateStr", dayText(dateSel_)).send(kTagStudentDay);
}

// The day as yyyyMMdd, the form sent to the server and compared by isForChosenDay.
std::string ClassRoomBoard::dayText(std::time_t moment) const { return DateFormat("yyyyMMdd").format(moment); }

void ClassRoomBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kClassRoomReplyRules);
    // Replies with any other tag are handled only by ReplyHandler.
    if (reply.tag == kTagTeacherDay || reply.tag == kTagStudentDay) handleDayReply(request, reply);
}

void ClassRoomBoard::handleDayReply(const FormRequest& request, const ReplyHandler::Reply& reply)
{
    // A reply for a day no longer chosen is dropped, so quick taps cannot show an older day's
    // lessons.
    if (!isForChosenDay(request)) return;
    if (reply.outcome == ReplyHandler::Outcome::Success) {
        arrayCourse_ = reply.envelope.result();
        showScheduleView(arrayCourse_);
    } else if (reply.outcome == ReplyHandler::Outcome::NoData) {
        showScheduleView(Value());
    }
}

bool ClassRoomBoard::isForChosenDay(const FormRequest& request) const
{
    // The first dateStr field decides; a request without one never counts as current.
    for (const auto& [name, value] : request.fields())
        if (name == "dateStr") return value == dayText(dateSel_);
    return false;
}

void ClassRoomBoard::showScheduleView(const Value& lessons)
{
    // The day view is made once, on dayArea_, and refilled for each day.
    if (!schedule_) schedule_ = make<ScheduleView>(dayArea_);
    schedule_->setArrayCourse(lessons);
    schedule_->loadContent();
    view()->addSubview(schedule_);
}

std::shared_ptr<View> ClassRoomBoard::scrollPageViewViewForPageAtIndex(CVScrollPageViewController& container,
                                                                        size_t index)
{
    // A reused page is cleared. The pages stay blank, since the lessons are drawn by the day view
    // above them.
    if (auto page = container.dequeueReusablePage(index)) {
        page->removeAllSubviews();
        return page;
    }
    return make<View>(container.view()->bounds());
}

void ClassRoomBoard::didScrollToPageAtIndex(size_t index)
{
    // A page beyond the five columns greys every column and fetches the day already chosen.
    setSelDate(index < kColumns ? static_cast<long>(index) : -1);
}
