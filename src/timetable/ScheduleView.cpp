/*
 * Builds a day's timetable inside a scroll view. loadContent clears or creates the scroll
 * container, draws a numbered rail sized from the list's last lesson, then draws one block per
 * lesson record. Each block gets its action buttons and its texts. When the day shown is today, a
 * block whose time range contains the current minute lights its rail rows green. Taps become this
 * view's signals, and the handler pushes a matching board onto the main stack.
 */
#include "timetable/ScheduleView.h"

#include "campus/CheckinBoard.h"
#include "campus/ClassRoomMapBoard.h"
#include "core/BaseLabel.h"
#include "core/DateFormat.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/CourseSchedRecord.h"
#include "timetable/PublishMediaBoard.h"

#include <algorithm>
#include <cstdio>

using namespace platform;

namespace {

// Rail labels are grey by default and switch to kRailCurrent while their period is in progress.
const Color kRailGrey = Color::rgb(186, 186, 186);
const Color kRailCurrent = colorFromHex(0x4CAF3F);

// Gives at least two digits: 7 gives "07" and 12 gives "12".
std::string periodText(long long period)
{
    char text[24];
    std::snprintf(text, sizeof text, period < 10 ? "0%lld" : "%lld", period);
    return text;
}

// Makes a left-aligned system-font label with its frame already set; every text in a block is made
// through here.
std::shared_ptr<SignalLabel> label(const std::string& text, double size, Color color, Rect frame)
{
    auto l = BaseLabel::initLabel(text, Font::system(size), color, TextAlignment::Left);
    l->setFrame(frame);
    return l;
}

// Makes a button showing the named image that sends the given signal with the lesson record as its
// object.
std::shared_ptr<SignalButton> imageButton(const std::string& image, Rect frame, const std::string& signal,
                                          const Value& record)
{
    auto button = make<SignalButton>(frame);
    button->setImageNamed(image);
    button->setSignal(signal, record);
    return button;
}

void pushBoardOnMainStack(const std::shared_ptr<ViewController>& screen)
{
    Navigation::pushOnMain(screen, true);
}

}  // namespace

ScheduleView::ScheduleView() : ScheduleView(Rect{}) {}

ScheduleView::ScheduleView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

// Registers handleUISignal_ScheduleView in the class info, chained to View's, and builds it once
// on first use.
const ClassInfo& ScheduleView::classInfo()
{
    static const ClassInfo info("ScheduleView", &View::classInfo(),
                                {
                                    handler("ScheduleView", &ScheduleView::handleUISignal_ScheduleView),
                                });
    return info;
}

// The four signal names share the "ScheduleView" class string with the handler registration in
// classInfo.
std::string ScheduleView::DETAIL() { return signalName("ScheduleView", "DETAIL"); }
std::string ScheduleView::WRITE() { return signalName("ScheduleView", "WRITE"); }
std::string ScheduleView::CHECKIN() { return signalName("ScheduleView", "CHECKIN"); }
std::string ScheduleView::LOCATION() { return signalName("ScheduleView", "LOCATION"); }

void ScheduleView::loadContent()
{
    // A rebuild reuses the scroll view: it is detached and emptied, so the blocks and rail labels
    // from the last call go, and then it is added back.
    if (myScrollView_) {
        myScrollView_->removeFromSuperview();
        myScrollView_->removeAllSubviews();
    } else {
        // On the first call the scroll view takes the view's bounds as they are at that moment.
        myScrollView_ = make<SignalScrollView>(bounds());
    }
    addSubview(myScrollView_);

    const std::vector<Value> none;
    // A missing or non-list value falls back to the empty vector, so only the rail is drawn.
    const auto& lessons = arrayCourse_.isArray() ? arrayCourse_.elements() : none;

    // The last record in list order is taken as the one that ends latest.
    long long rows = kMinPeriods;
    // The row count is the last lesson's end period clamped to 18..99: a lesson ending at period
    // 20 gives 20 rows, and one ending at 5 gives 18.
    if (!lessons.empty()) rows = std::clamp(CourseSchedRecord(lessons.back()).classNumEnd(), kMinPeriods, kMaxPeriods);
    drawRail(rows);

    // The wall clock is read once, so every block is compared against the same minute.
    auto now = static_cast<std::time_t>(RunLoop::main().wallNow());
    std::string todayText = DateFormat("yyyy-MM-dd").format(now);
    int minuteNow = CourseSchedRecord::minuteOfDay(DateFormat("HH:mm").format(now));
    // Whether the list is today's is judged from the last record's date alone; when it is not, no
    // rail row is lit.
    bool today = !lessons.empty() && CourseSchedRecord(lessons.back()).teachTime() == todayText;
    bool teacher = LoginStore::isTeacher();
    for (const Value& record : lessons) drawBlock(record, teacher, today, minuteNow);
}

void ScheduleView::drawRail(long long rows)
{
    // The old labels were already removed with the scroll view's subviews; clearing the references
    // keeps the indices in step with the new rows.
    lbLeft_.clear();
    for (long long i = 0; i < rows; ++i) {
        auto rail = BaseLabel::initLabel(periodText(i + 1), Font::system(15), Color::white(), TextAlignment::Center);
        // Row i sits at i*60, so row 0 is at 0 and row 2 at 120; each row is 35 wide.
        rail->setFrame({0, kPeriodHeight * static_cast<double>(i), kRailWidth, kPeriodHeight});
        rail->setBackgroundColor(kRailGrey);
        myScrollView_->addSubview(rail);
        lbLeft_.push_back(rail);
    }
}

void ScheduleView::drawBlock(const Value& record, bool teacher, bool today, int minuteNow)
{
    CourseSchedRecord lesson(record);
    // Periods are 1-based, so a lesson over periods 3 to 4 gets a top of 120 and a height of 120.
    double top = kPeriodHeight * static_cast<double>(lesson.classNumBegin() - 1);
    double height = kPeriodHeight * static_cast<double>(lesson.classNumEnd() - lesson.classNumBegin() + 1);
    // The block fills the width right of the rail; an end period before the begin period gives
    // height 0 instead of a negative one.
    auto block = make<SignalButton>(Rect{kRailWidth, top, width() - kRailWidth, std::max(0.0, height)});
    block->setBorderWidth(0.5);
    block->setBorderColor(Color::rgb(166, 166, 166));
    // Tapping the block itself sends DETAIL with the whole record.
    block->setSignal(DETAIL(), record);
    myScrollView_->addSubview(block);

    // A lesson is current when the minute of day lies within its begin and end times, both ends
    // included.
    if (today && CourseSchedRecord::minuteOfDay(lesson.classBeginTime()) <= minuteNow &&
        minuteNow <= CourseSchedRecord::minuteOfDay(lesson.classEndTime()))
        highlight(lesson.classNumBegin() - 1, lesson.classNumEnd() - 1);

    addActions(*block, record, teacher);
    addTexts(*block, record);
    // Each block sets the content height to its own bottom, so the block drawn last decides how
    // far the view scrolls.
    myScrollView_->setContentSize({width(), block->frame().y + block->frame().height});
}

// Rows outside the rail are left out.
void ScheduleView::highlight(long long firstRow, long long lastRow)
{
    // Every call first greys all rows, so if several lessons are current, only the one drawn last
    // stays lit.
    for (const auto& rail : lbLeft_) rail->setBackgroundColor(kRailGrey);
    auto count = static_cast<long long>(lbLeft_.size());
    // The range is clamped to 0 below and to the rail's size above: rows -1 to 2 on an 18-row rail
    // light rows 0 to 2.
    for (long long row = std::max(0LL, firstRow); row <= lastRow && row < count; ++row)
        lbLeft_[static_cast<size_t>(row)]->setBackgroundColor(kRailCurrent);
}

void ScheduleView::addActions(View& block, const Value& record, bool teacher)
{
    double w = block.width(), h = block.height();
    CourseSchedRecord lesson(record);
    // Only students see the check mark, whose picture is chosen by the lesson's signStatus.
    if (!teacher) {
        auto mark = make<ImageView>(Image::named(lesson.signStatus() ? "my_checked" : "my_unchecked"));
        mark->setFrame({5, 5, 13, 17});
        block.addSubview(mark);
    }
    // Every user gets the write button, 80 points from the block's right edge, with its caption
    // just below the block's middle.
    block.addSubview(imageButton("write1", {w - 80, 0, 40, 40}, WRITE(), record));
    block.addSubview(label("写预习", 12, Color::rgb(184, 212, 68), {w - 78, h / 2 + 7, w - 100, 20}));
    // Teachers get the check-in button only once the lesson has begun at the wall time of this
    // draw, so it appears only on a rebuild after that moment.
    if (teacher && lesson.hasBegun(static_cast<std::time_t>(RunLoop::main().wallNow()))) {
        block.addSubview(imageButton("teacher_checkin", {w - 45, 0, 40, 40}, CHECKIN(), record));
        block.addSubview(label("点名", 12, Color::rgb(91, 138, 195), {w - 38, h / 2 + 7, w - 100, 20}));
    }
}

void ScheduleView::addTexts(View& block, const Value& record)
{
    double w = block.width(), h = block.height();
    // The course name sits just above the vertical middle and the building name just below it,
    // both at x 25.
    block.addSubview(label(record["courseName"].toText(), 15, Color::black(), {25, h / 2 - 20, 200, 20}));
    block.addSubview(label(record["teachBuildName"].toText(), 10, Color::rgb(127, 127, 127), {25, h / 2, 200, 20}));

    auto icon = make<SignalImageView>(Image::named("dibiao"));
    icon->setFrame({w - 105, h / 2, 30, 20});
    // The pin icon and the room label both send LOCATION with the record.
    icon->setTapSignal(LOCATION(), record);
    block.addSubview(icon);

    std::string room = record["classroomName"].toText();
    Font roomFont = Font::system(12);
    // A room name wider than the block shows no more of it than the block's width.
    double c = TextMeasurer::lineWidth(room, roomFont, w);
    // The label's right edge stays at w-100 whatever its width: on a 300-wide block, a 40-wide
    // name starts at 160 and ends at 200.
    auto roomLabel = label(room, 12, colorFromHex(0x45B035), {w - 105 - c + 5, h / 2, c, 20});
    roomLabel->setNumberOfLines(1);
    roomLabel->setTapSignal(LOCATION(), record);
    block.addSubview(roomLabel);
}

void ScheduleView::handleUISignal_ScheduleView(UISignal& signal)
{
    const Value& record = signal.object();
    // Every signal carries the lesson record; each branch hands it to a new board and pushes that
    // board, and other signals are ignored.
    if (signal.is(DETAIL())) {
        auto board = make<ClassDetailBoard>();
        board->setDictCourse(record);
        pushBoardOnMainStack(board);
    } else if (signal.is(WRITE())) {
        auto board = make<PublishMediaBoard>();
        board->setDictCourse(record);
        pushBoardOnMainStack(board);
    } else if (signal.is(CHECKIN())) {
        auto board = make<CheckinBoard>();
        board->setDictCourse(record);
        pushBoardOnMainStack(board);
    } else if (signal.is(LOCATION())) {
        // The map board takes the record through setClassRoomDict rather than setDictCourse.
        auto board = make<ClassRoomMapBoard>();
        board->setClassRoomDict(record);
        pushBoardOnMainStack(board);
    }
}
