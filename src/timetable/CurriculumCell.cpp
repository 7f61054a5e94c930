/*
 * Builds and fills one table row for a course: a time-line strip, a card background, the course
 * name, its date range, a lesson count and an own-course mark. initSelf creates the subviews once;
 * load runs on each use of the row, writes the course's texts and either keeps the card closed or
 * stretches it and adds a lesson list built by loadCurriculumList and addLesson. Each lesson row
 * has a play and a courseware button whose signal carries the lesson value, so whatever handles
 * those signals gets the lesson the tap came from. The course value and the open state must be set
 * through the setters before load.
 */
#include "timetable/CurriculumCell.h"

#include "core/AttributedLabel.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "timetable/CourseSchedRecord.h"
#include "timetable/CurriculumBoard.h"

#include <algorithm>

using namespace platform;

namespace {

// The cell's fixed colours: the text of the bands and counts, the weekday highlight, the line over
// the lesson list and the separators between lessons.
const Color kBandText = Color::rgb(40, 40, 40);
const Color kWeekday = Color::rgb(0, 175, 247);
const Color kTopLine = Color::rgb(59, 164, 40);
const Color kCurriculumSeparator = Color::rgb(219, 219, 219);
constexpr double kCardHeight = 69;
// The closed card; an open card keeps this origin and width and only grows downward.
const Rect kClosedCard{19, 10, 293, kCardHeight};
// The two weekday characters of a lesson line.
constexpr long kWeekdayAt = 6, kWeekdayLength = 2;

// The image is stretched to the frame; with no name the view stays empty until load sets an image.
std::shared_ptr<ImageView> imageAt(Rect frame, const char* name = nullptr)
{
    auto view = make<SignalImageView>(frame);
    view->setContentMode(ContentMode::ScaleToFill);
    if (name) view->setImageNamed(name);
    return view;
}

std::shared_ptr<Label> labelAt(Rect frame, double size, Color color, TextAlignment alignment)
{
    auto label = make<BaseLabel>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

// Begin and end dates joined by "~"; a date getFormatTime cannot format becomes empty, so two bad
// dates give just "~".
std::string dateRange(const Value& course)
{
    return DataUtils::getFormatTime(course["beginDate"].toText()).value_or("") + "~" +
           DataUtils::getFormatTime(course["endDate"].toText()).value_or("");
}

}  // namespace

const ClassInfo& CurriculumCell::classInfo()
{
    static const ClassInfo info("CurriculumCell", &TableViewCell::classInfo());
    return info;
}

void CurriculumCell::initSelf()
{
    // Drawn 1000 tall so the strip covers tall open rows: a card with 18 lessons ends at 10 + 69 +
    // 18 × 50 = 979.
    imgLine_ = imageAt({4, 0, 13, 1000});
    imgBg_ = imageAt(kClosedCard);
    imgTime_ = imageAt({37, 43, 17, 30}, "time");
    imgMine_ = imageAt({263, 10, 47, 26}, "mine");
    lbTitle_ = labelAt({37, 18, 263, 25}, 17, Color::black(), TextAlignment::Left);
    lbTime_ = labelAt({59, 43, 200, 30}, 14, kBandText, TextAlignment::Left);
    lbCount_ = labelAt({202, 43, 100, 30}, 14, kBandText, TextAlignment::Right);
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             imgLine_, imgBg_, imgTime_, imgMine_, lbTitle_, lbTime_, lbCount_})
        contentView()->addSubview(v);
}

void CurriculumCell::load()
{
    // A row that load reaches before initSelf has built it has no views to fill, so it is left as
    // it is.
    if (!imgBg_) return;
    imgLine_->setImage(Image::named("list_left_line")->stretchable(0, 36));
    lbTitle_->setText(dictCurriculum_["courseName"].toText());
    lbTime_->setText(dateRange(dictCurriculum_));
    // courseCharacters is inserted as text between the fixed characters; a value of 12 reads 共12节.
    lbCount_->setText("共" + dictCurriculum_["courseCharacters"].toText() + "节");

    // The lesson list of an earlier use of this row.
    std::vector<View*> old;
    // Collected first and removed afterwards so the subview list is not changed while it is
    // walked; without the removal a reused row would stack a new list over the old one.
    for (const auto& v : contentView()->subviews())
        if (v->tag() == kLessonListTag) old.push_back(v.get());
    for (View* v : old) v->removeFromSuperview();

    if (isSelected_) {
        // Each entry of courseChar adds kLessonHeight: 3 lessons give a card 69 + 3 × 50 = 219
        // tall.
        double lessons = static_cast<double>(dictCurriculum_["courseChar"].count());
        imgBg_->setFrame({kClosedCard.x, kClosedCard.y, kClosedCard.width, kCardHeight + kLessonHeight * lessons});
        Rect card = imgBg_->frame();
        // The list sits under the card's closed part, 14 in from its left and 10 short of its
        // right: for the closed card, x 33, y 79, width 269.
        auto list = make<View>(Rect{card.x + 14, card.y + kCardHeight, card.width - 24, card.height});
        loadCurriculumList(*list);
        list->setTag(kLessonListTag);
        contentView()->addSubview(list);
    } else {
        imgBg_->setFrame(kClosedCard);
    }
    imgBg_->setImage(Image::named("list_content_bg")->stretchable(0, 26));

    // The own-course mark is the student's; a teacher never sees it.
    imgMine_->setHidden(LoginStore::isTeacher() || !dictCurriculum_["isMyCourse"].toBool());
}

void CurriculumCell::loadCurriculumList(View& container)
{
    // The container's width sets the width of the lessons' rows; the top line spans all of it.
    double c = container.width();
    auto top = make<View>(Rect{0, 0, c, 1});
    top->setBackgroundColor(kTopLine);
    container.addSubview(top);
    const Value& lessons = dictCurriculum_["courseChar"];
    // Each lesson is told whether it is the last, so only the rows before it get a separator.
    for (size_t i = 0; i < lessons.count(); ++i) addLesson(container, lessons.at(i), i, i + 1 == lessons.count());
}

void CurriculumCell::addLesson(View& container, const Value& lesson, size_t index, bool last)
{
    double c = container.width();
    // Rows stack by index: the third lesson (index 2) starts at y 100.
    double y = kLessonHeight * static_cast<double>(index);

    auto title = make<AttributedLabel>(Rect{4, y, 200, kLessonHeight});
    title->setFont(Font::system(14));
    title->setTextColor(kBandText);
    title->setTextAlignment(TextAlignment::Left);
    std::string band = CourseSchedRecord(lesson).lessonBand();
    title->setText(band);
    // The length is counted in UTF-16 units, the same units as the colour range below.
    long length = static_cast<long>(utf16Length(band));
    title->fillInOwnLook();
    // The weekday range is cut to the text: a band of 7 units colours 1 unit, and one of 6 or
    // fewer colours nothing.
    long weekdayLength = std::min(kWeekdayLength, length - kWeekdayAt);
    if (weekdayLength > 0) title->setColor(kWeekday, kWeekdayAt, weekdayLength);
    container.addSubview(title);

    struct Button {
        double x;
        const char* image;
        const char* caption;
        std::string signal;
    };
    // Both buttons are placed from the container's right edge, each with its caption under it: at
    // width 269 the play button is at x 169 and the courseware one at 224.
    for (const Button& b : {Button{c - 100, "btn_play", "视频", CurriculumBoard::PLAY()},
                            Button{c - 45, "btn_download", "课件", CurriculumBoard::DOWNLOAD()}}) {
        auto button = BaseButton::initBaseBtn(Image::named(b.image), nullptr);
        button->setFrame({b.x, y + 5, 25, 25});
        button->setSignal(b.signal, lesson);
        container.addSubview(button);
        auto caption = labelAt({b.x, y + 25, 50, 25}, 14, kBandText, TextAlignment::Left);
        caption->setText(b.caption);
        container.addSubview(caption);
    }

    // The last row gets no separator, so the list ends at the card's edge.
    if (!last) {
        auto separator = make<View>(Rect{45, y + kLessonHeight, c - 45, 0.5});
        separator->setBackgroundColor(kCurriculumSeparator);
        container.addSubview(separator);
    }
}
