/*
 * Draws one course row: a header of labels always, and for an open course a white box of lessons,
 * kPerLine to a line, each with its day and a checked or unchecked mark. initSelf builds the fixed
 * labels once per new cell and must run before load fills them from dictCourse_. Lesson labels,
 * marks and line rules live in slots_, made when an index is first needed and afterwards only
 * hidden, so a reused cell reuses them. rowHeight gives the table the same line count that
 * showLessons draws.
 */
#include "campus/MyCheckinCell.h"

#include "core/BaseLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalImageView.h"

#include <cmath>

using namespace platform;

namespace {

const Color kGrey = Color::rgb(102, 102, 102);
const Color kRule = Color::rgb(202, 202, 202);
// The lesson box starts under the header at y 48; its height is reset to the line count each time
// lessons are shown.
const Rect kBox{10, 48, 300, 180};
constexpr double kDateHeight = 20;
constexpr double kMarkHeight = 28;

std::shared_ptr<Label> makeLabel(const std::string& text, const Font& font, Color color, TextAlignment alignment,
                                 Rect frame)
{
    auto label = BaseLabel::initLabel(text, font, color, alignment);
    label->setFrame(frame);
    return label;
}

// Rounds up: exactly k full lines of lessons make k lines, one more lesson starts another line,
// and 0 lessons give 0 lines.
size_t lineCount(size_t lessons) { return (lessons + MyCheckinCell::kPerLine - 1) / MyCheckinCell::kPerLine; }

// The characters of a text from the first (counted from 0) for at most `count`; fewer when the
// text is shorter.
std::string part(const std::string& text, size_t first, size_t count)
{
    return first < text.size() ? text.substr(first, count) : std::string();
}

}  // namespace

const ClassInfo& MyCheckinCell::classInfo()
{
    static const ClassInfo info("MyCheckinCell", &TableViewCell::classInfo());
    return info;
}

double MyCheckinCell::rowHeight(const Value& course)
{
    // This must agree with showLessons, which sizes the box by the same lineCount.
    if (!course["isShowSign"].toBool()) return kClosedHeight;
    return kOpenBase + kLineHeight * static_cast<double>(lineCount(course["sign"].count()));
}

// Joins characters 0–3 and 4–5 with a dot; an empty text gives just ".".
std::string MyCheckinCell::getTime(const std::string& date) { return part(date, 0, 4) + "." + part(date, 4, 2); }

// Joins characters 4–5 and 6–7 with a dot, skipping the first four.
std::string MyCheckinCell::monthDay(const std::string& day) { return part(day, 4, 2) + "." + part(day, 6, 2); }

void MyCheckinCell::initSelf()
{
    name_ = makeLabel("课程", Font::boldSystem(16), Color::black(), TextAlignment::Left, {10, 0, 200, 30});
    const Font small = Font::system(11);
    teacher_ = makeLabel("老师", small, kGrey, TextAlignment::Left, {10, name_->frame().maxY() - 2, 200, 15});
    const double top = teacher_->frame().y, h = teacher_->frame().height;
    classroom_ = makeLabel("教室", small, kGrey, TextAlignment::Left, {75, top, 200, h});
    time_ = makeLabel("时间", small, kGrey, TextAlignment::Left, {145, top, 200, h});
    // The caption leaves a gap, which countUncheck_, laid over it at x 278, fills with the number.
    auto fixed = makeLabel("未签到      次", small, Color::black(), TextAlignment::Left, {250, top, 80, h});
    countUncheck_ = makeLabel("0", Font::system(14), Color::rgb(255, 0, 0), TextAlignment::Center, {278, top, 30, h});
    viewCheckin_ = make<View>(kBox);
    viewCheckin_->setBackgroundColor(Color::white());
    viewCheckin_->setBorderWidth(0.5);
    viewCheckin_->setBorderColor(kRule);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{name_, teacher_, classroom_, time_, fixed,
                                                                      countUncheck_, viewCheckin_})
        addSubview(v);
}

void MyCheckinCell::load()
{
    // Also the creation hook, which runs before initSelf has built anything.
    if (!name_) return;
    name_->setText(dictCourse_["courseName"].toText());
    teacher_->setText(dictCourse_["teacherName"].toText());
    classroom_->setText(dictCourse_["classroomName"].toText());
    time_->setText(getTime(dictCourse_["beginDate"].toText()) + "-" + getTime(dictCourse_["endDate"].toText()));
    countUncheck_->setText(dictCourse_["myNoSignNum"].toText());
    // Zero switches the colour to black and any other count sets it back to red, which matters
    // because cells are reused.
    countUncheck_->setTextColor(dictCourse_["myNoSignNum"].toInt() == 0 ? Color::black() : Color::rgb(255, 0, 0));
    const bool open = dictCourse_["isShowSign"].toBool();
    viewCheckin_->setHidden(!open);
    // Every slot is hidden first, so a reused cell that once showed more lessons or lines shows
    // none of the extras.
    hideSlots();
    if (open) showLessons(dictCourse_["sign"]);
}

MyCheckinCell::Slot& MyCheckinCell::slot(size_t i)
{
    // Grows the list to reach index i; new slots start empty and are built on first use.
    if (slots_.size() <= i) slots_.resize(i + 1);
    return slots_[i];
}

void MyCheckinCell::hideSlots()
{
    for (Slot& s : slots_)
        for (View* v : {static_cast<View*>(s.date.get()), static_cast<View*>(s.imgStatus.get()),
                        static_cast<View*>(s.line.get())})
            if (v) v->setHidden(true);
}

void MyCheckinCell::showLessons(const Value& lessons)
{
    const size_t n = lessons.count();
    const size_t lines = lineCount(n);
    // The box keeps its top and width; only its height follows the lesson count.
    Rect box = viewCheckin_->frame();
    box.height = kLineHeight * static_cast<double>(lines);
    viewCheckin_->setFrame(box);
    for (size_t r = 0; r < lines; ++r) showLine(r);
    for (size_t i = 0; i < n; ++i) showLesson(i, lessons.at(i));
}

void MyCheckinCell::showLine(size_t r)
{
    Slot& s = slot(r);
    if (!s.line) {
        const Rect box = viewCheckin_->frame();
        // Each rule sits at the top of its line, r lines below the box top; its position is fixed
        // when it is first made.
        s.line = make<SignalImageView>(Rect{box.x, box.y + kLineHeight * static_cast<double>(r), box.width, 0.5});
        s.line->setBackgroundColor(kRule);
        addSubview(s.line);
    }
    s.line->setHidden(false);
}

void MyCheckinCell::showLesson(size_t i, const Value& lesson)
{
    Slot& s = slot(i);
    if (!s.date) {
        const Rect box = viewCheckin_->frame();
        const double width = box.width / kPerLine;
        // Lesson i sits in column i % kPerLine and line i / kPerLine, and each column is box.width
        // / kPerLine wide.
        s.date = makeLabel("", Font::system(13), Color::black(), TextAlignment::Center,
                           {box.x + static_cast<double>(i % kPerLine) * width,
                            box.y + static_cast<double>(i / kPerLine) * kLineHeight, width, kDateHeight});
        addSubview(s.date);
        const Rect d = s.date->frame();
        s.imgStatus = make<SignalImageView>(Rect{d.x, d.maxY() - 3, d.width, kMarkHeight});
        addSubview(s.imgStatus);
    }
    s.date->setHidden(false);
    s.imgStatus->setHidden(false);
    // A true signStatus shows the checked picture; any other value shows the unchecked one.
    s.imgStatus->setImageNamed(lesson["signStatus"].toBool() ? "my_checked" : "my_unchecked");
    s.date->setText(monthDay(lesson["teachTime"].toText()));
}
