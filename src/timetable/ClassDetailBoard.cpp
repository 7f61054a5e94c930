/*
 * Drives the screen for one lesson. CREATE_VIEWS builds the header, the teacher strip with its
 * three counters, the notes list and a hidden lesson picker, then requests the lesson list and the
 * notes. Every WILL_APPEAR fetches the notes and counters again. Stepping, or picking on the
 * wheel, replaces dictSelCourse_ and fetches that lesson's data again. Each request carries a tag,
 * and some also carry a subject kept in pending_. handleRequest reads every reply, then branches
 * on its tag and subject, so a counters reply for a lesson that is no longer selected is dropped.
 */
#include "timetable/ClassDetailBoard.h"

#include "campus/CheckinBoard.h"
#include "campus/StudentListBoard.h"
#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "core/DownloadPopupView.h"
#include "core/PreviewDataSource.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "timetable/CourseSchedRecord.h"
#include "timetable/LessonMediaHost.h"
#include "timetable/PublishMediaBoard.h"
#include "timetable/StarView.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kLessonsPath = "app/course/get_course_character.action";
constexpr const char* kCountersPath = "app/course/get_course_data.action";
constexpr const char* kVideosPath = "app/course/get_course_video.action";
constexpr const char* kFilesPath = "app/course/get_course_res.action";
constexpr const char* kReloadCount = "reloadCount";
constexpr const char* kNoListTip = "正在获取节数列表";
constexpr const char* kFirstTip = "没有上一节了";
constexpr const char* kLastTip = "没有下一节了";
// Header 45 plus strip 70 puts the notes list at y 115, the same 115 that buildNoteList subtracts
// from the list's height.
constexpr double kClassHeaderHeight = 45, kStripHeight = 70, kPickerBarHeight = 44;
const Color kCounterText = Color::rgb(88, 88, 88);

// startText is shown before any reply arrives. After a reply, the label reads format, then the
// number, then suffix, and key names the field of the counters result that holds the number.
struct Counter {
    const char* image;
    const char* startText;
    const char* format;   // the text after the reply: prefix, number, suffix
    const char* suffix;
    const char* key;
    Color color;
};

// The position in this array is also the tag that center reads: 0 opens the videos, 1 the
// courseware, 2 the roll call or classmates.
const Counter kCounters[3] = {
    {"teacher_play", "播放0次", "播放", "次", "playCount", Color::rgb(246, 181, 60)},
    {"teacher_download", "下载0次", "下载", "次", "downResCount", Color::rgb(111, 186, 44)},
    {"teacher_checkin", "已到0人", "已到", "人", "signCount", Color::rgb(91, 138, 195)},
};

std::shared_ptr<BaseButton> stepButton(const char* title, Rect frame, std::string signal)
{
    auto button = BaseButton::initBaseBtn(Image::named("class_btn"), nullptr, title, Color::rgb(120, 120, 120),
                                          Font::system(15));
    button->setFrame(frame);
    button->setSignal(std::move(signal));
    return button;
}

std::shared_ptr<SignalButton> pickerButton(const char* title, Rect frame, Color color, std::string signal)
{
    auto button = make<SignalButton>(frame);
    button->setTitle(title);
    button->setTitleColor(color);
    button->setTitleFont(Font::system(18));
    button->setSignal(std::move(signal));
    return button;
}

}  // namespace

// ---- signals ----

ClassDetailBoard::ClassDetailBoard() : arrayCourseNote_(Value::array()) {}

ClassDetailBoard::~ClassDetailBoard() = default;

const ClassInfo& ClassDetailBoard::classInfo()
{
    static const ClassInfo info("ClassDetailBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ClassDetailBoard", &ClassDetailBoard::handleUISignal_ClassDetailBoard),
                                    handler("ScreenBoard", &ClassDetailBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ClassDetailBoard::handleUISignal_NaviBar),
                                });
    return info;
}

#define CLASS_DETAIL_SIGNAL(NAME) \
    std::string ClassDetailBoard::NAME() { return signalName("ClassDetailBoard", #NAME); }
CLASS_DETAIL_SIGNAL(PRE)
CLASS_DETAIL_SIGNAL(CHOOSE)
CLASS_DETAIL_SIGNAL(NEXT)
CLASS_DETAIL_SIGNAL(CENTER)
CLASS_DETAIL_SIGNAL(CLOSE)
CLASS_DETAIL_SIGNAL(ORDER)
CLASS_DETAIL_SIGNAL(COMMENT)
CLASS_DETAIL_SIGNAL(COMMENT_ALL)
CLASS_DETAIL_SIGNAL(SEND_COMMENT)
CLASS_DETAIL_SIGNAL(DEL)
CLASS_DETAIL_SIGNAL(DEL_ALERT)
CLASS_DETAIL_SIGNAL(LIKE)
CLASS_DETAIL_SIGNAL(PLAY_VIDEO)
CLASS_DETAIL_SIGNAL(FACE)
CLASS_DETAIL_SIGNAL(HIDE)
CLASS_DETAIL_SIGNAL(STAR)
CLASS_DETAIL_SIGNAL(EVALUATE)
CLASS_DETAIL_SIGNAL(OPEN_FILE)
CLASS_DETAIL_SIGNAL(PICKVIEW_CANCEL)
CLASS_DETAIL_SIGNAL(PICKVIEW_OK)
CLASS_DETAIL_SIGNAL(PICKVIEW_SHOW)
#undef CLASS_DETAIL_SIGNAL

void ClassDetailBoard::handleUISignal_ClassDetailBoard(UISignal& signal)
{
    // The notes handler goes first, then the rating handler, and each returns true once it has
    // taken the signal; only a signal neither takes reaches the header handler.
    if (handleNoteSignal(signal) || handleRatingSignal(signal)) return;
    handleHeaderSignal(signal);
}

void ClassDetailBoard::handleHeaderSignal(UISignal& signal)
{
    if (signal.is(PRE())) {
        // HIDE is the background's tap signal, so the comment bar closes before the lesson
        // changes.
        sendUISignal(HIDE());
        // orderNum is 1-based, so n is the current lesson's position. For orderNum 3, n is 2 and
        // the previous lesson is position 1; NEXT passes 3, the position after it.
        int n = static_cast<int>(dictSelCourse_["orderNum"].toInt()) - 1;
        if (n == 0)
            ToastCenter::shared().showMessage(kFirstTip);
        else
            stepLesson(n - 1);
    } else if (signal.is(NEXT())) {
        sendUISignal(HIDE());
        stepLesson(static_cast<int>(dictSelCourse_["orderNum"].toInt()));
    } else if (signal.is(CHOOSE())) {
        choose();
    } else if (signal.is(PICKVIEW_SHOW())) {
        slidePicker(true);
    } else if (signal.is(PICKVIEW_OK())) {
        slidePicker(false);
        // The lesson was already switched through didSelectRow as the wheel turned, so OK only
        // reloads the list. Cancel leaves any row picked while the panel was open selected.
        myTableView->reloadData();
    } else if (signal.is(PICKVIEW_CANCEL())) {
        slidePicker(false);
    } else if (signal.is(CENTER())) {
        sendUISignal(HIDE());
        // The sender's tag is the counter index 0 to 2, set in buildCounters on both the image and
        // the label.
        if (View* sender = signal.sourceView()) center(sender->tag());
    } else if (signal.is(CLOSE())) {
        LessonMediaHost::closePopup(signal);
    } else if (signal.is(OPEN_FILE())) {
        LessonMediaHost::openFile(*this, dataSource_, signal.object().toText());
    } else if (signal.is(PLAY_VIDEO())) {
        LessonMediaHost::playVideo(std::static_pointer_cast<ViewController>(shared_from_this()), signal.object());
    }
}

// ---- life ----

void ClassDetailBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(dictCourse_["courseName"].toText());
        // dictCourse_ keeps the lesson the screen was opened with (for the title and teacher
        // name); dictSelCourse_ is what stepping later replaces.
        dictSelCourse_ = dictCourse_;
        showBarButton(BarSide::Right, BarButton::image("navi_add_note"));
        loadContent();
        createPickerView();
        showStarInfo();
        // Another screen can post this notice to refresh the counters of the lesson named by its
        // courseSchedId; the reply is shown only if that lesson is still selected.
        observe(kReloadCount, [this](const Notice& notice) { didReloadCount(notice); });
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        // This also runs on coming back from a pushed screen such as the note writer, so its
        // results show without a manual reload.
        getCourseNote(dictSelCourse_["id"]);
        getCourseCount(dictSelCourse_["id"]);
        myTableView->reloadData();
    }
}

void ClassDetailBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (BoardStack* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        writeNote();
    }
}

void ClassDetailBoard::writeNote()
{
    auto writer = make<PublishMediaBoard>();
    writer->setDictCourse(dictSelCourse_);
    if (BoardStack* s = stack()) s->push(writer, true);
}

void ClassDetailBoard::loadContent()
{
    observe(Keyboard::kWillShowNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
    observe(Keyboard::kWillHideNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
    // The background behind everything takes the taps that close the comment bar; a tap
    // recogniser on the screen's view would take the taps of the list and the wheel too.
    auto background = make<View>(view()->bounds());
    // Added before the header, strip and list, so it stays behind them and only receives taps that
    // land outside them.
    background->setTapSignal(HIDE());
    view()->addSubview(background);
    buildHeader();
    buildTeacherStrip();
    buildNoteList();
    // Must come after buildHeader, which creates lbSelected_. Until the lesson list arrives,
    // selIndex_ is taken from orderNum.
    selIndex_ = static_cast<int>(dictSelCourse_["orderNum"].toInt()) - 1;
    lbSelected_->setText(lessonLabel(dictSelCourse_));
    getCourseCharacter();
    getCourseNote(dictSelCourse_["id"]);
}

void ClassDetailBoard::buildHeader()
{
    auto header = make<View>(Rect{0, 0, view()->width(), kClassHeaderHeight});
    header->setBackgroundColor(Color::rgb(236, 236, 236));
    header->setUserInteractionEnabled(true);
    header->addSubview(stepButton("上一节", {10, 5, 68, 35}, PRE()));
    auto middle = BaseButton::initBaseBtn(Image::named("class_middle_btn"), nullptr);
    middle->setFrame({88, 5, 144, 35});
    middle->setSignal(CHOOSE());
    lbSelected_ = BaseLabel::initLabel("", Font::system(15), Color::rgb(74, 174, 61), TextAlignment::Center);
    lbSelected_->setFrame({0, 0, 110, 35});
    lbSelected_->setNumberOfLines(1);
    middle->addSubview(lbSelected_);
    header->addSubview(middle);
    header->addSubview(stepButton("下一节", {242, 5, 68, 35}, NEXT()));
    view()->addSubview(header);
}

void ClassDetailBoard::buildTeacherStrip()
{
    auto strip = make<View>(Rect{0, kClassHeaderHeight, view()->width(), kStripHeight});
    strip->setBackgroundColor(Color::rgb(233, 233, 233));
    strip->setUserInteractionEnabled(true);
    avatar_ = AvatarView::initFrame({10, 15, 40, 40}, Image::named("demo_icon1"), Color::clear());
    strip->addSubview(avatar_);
    auto name = BaseLabel::initLabel(dictCourse_["teacherName"].toText(), Font::system(15), Color::black(),
                                     TextAlignment::Left);
    name->setFrame({60, 15, 200, 20});
    strip->addSubview(name);

    info_ = BaseLabel::initLabel("给老师评分", Font::system(12), Color::rgb(137, 137, 137), TextAlignment::Left);
    info_->setFrame({60, 35, 200, 18});
    info_->setTapSignal(STAR());
    info_->setHidden(true);
    strip->addSubview(info_);
    stars_ = make<StarView>(Rect{60, 38, 70, 13});
    stars_->setHidden(true);
    strip->addSubview(stars_);

    buildCounters(*strip);
    view()->addSubview(strip);
}

void ClassDetailBoard::buildCounters(View& strip)
{
    bool teacher = LoginStore::isTeacher();
    for (int i = 0; i < 3; ++i) {
        // The three counters sit at x 150, 202 and 254, each 50 wide with a 2-point gap.
        double x = 150 + 52.0 * i;
        auto image = make<SignalImageView>(Rect{x, 12, 50, 30});
        // For students, the third counter becomes an add-friend control, and its tap opens the
        // classmates list instead of the roll call.
        image->setImageNamed(i == 2 && !teacher ? "student_add" : kCounters[i].image);
        image->setContentMode(ContentMode::AspectFit);
        image->setTag(i);
        image->setTapSignal(CENTER());
        auto label = make<SignalLabel>(Rect{x, 42, 50, 20});
        label->setFont(Font::system(10));
        label->setTextColor(kCounterText);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(i == 2 && !teacher ? "添加好友" : kCounters[i].startText);
        label->setTag(i);
        label->setTapSignal(CENTER());
        strip.addSubview(image);
        strip.addSubview(label);
        counterImages_[i] = image;
        (i == 0 ? lab1_ : i == 1 ? lab2_ : lab3_) = label;
    }
}

Rect ClassDetailBoard::belowBars()
{
    // Subtracts the 64 points of the bars. For example, a screen 568 tall gives an area 504 tall.
    return {0, 0, MainScreen::width(), MainScreen::height() - kBarOffset};
}

void ClassDetailBoard::buildNoteList()
{
    const Rect area = belowBars();
    // The list takes the area's height minus 115 and starts at 115, so it ends at the bottom of
    // the area: from 115 to 504 on a 568-point screen.
    myTableView = make<TableView>(Rect{0, kClassHeaderHeight + kStripHeight, area.width, area.height - 115});
    myTableView->setSeparatorInset({});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    view()->addSubview(myTableView);

    btnOrder_ = BaseButton::initBaseBtn(Image::named("hot"), nullptr);
    btnOrder_->setFrame({260, 93, 44, 44});
    // btnOrder_ is stored as a plain Button, so the signal is set through the SignalButton it was
    // built as.
    static_cast<SignalButton&>(*btnOrder_).setSignal(ORDER());
    view()->addSubview(btnOrder_);
}

void ClassDetailBoard::createPickerView()
{
    double W = view()->width(), screenH = MainScreen::height();
    // The panel starts hidden, with its top at the screen's bottom edge. Its height is the wheel
    // plus the 44-point bar above it.
    customPicker_ = make<View>(Rect{0, screenH, W, PickerView::kHeight + kPickerBarHeight});
    customPicker_->setHidden(true);
    customPicker_->setBackgroundColor(Color::white());
    pickView_ = make<PickerView>(Rect{0, kPickerBarHeight, W, PickerView::kHeight});
    pickView_->setBackgroundColor(Color::white());
    pickView_->setShowsSelectionIndicator(true);
    pickView_->setTag(kPickerTag);
    pickView_->setDataSource(this);
    pickView_->setDelegate(this);
    customPicker_->addSubview(pickView_);
    auto bar = make<View>(Rect{0, 0, W, kPickerBarHeight});
    bar->setBackgroundColor(Color::rgb(245, 245, 245));
    bar->addSubview(pickerButton("取消", {0, 0, 60, 44}, Color::rgb(104, 102, 116), PICKVIEW_CANCEL()))->setClosesOnEscape(true);
    bar->addSubview(pickerButton("确认", {W - 60, 0, 60, 44}, Color::rgb(86, 184, 152), PICKVIEW_OK()));
    customPicker_->addSubview(bar);
    auto line = make<View>(Rect{0, 0, W, 0.5});
    line->setBackgroundColor(Color::rgb(188, 186, 193));
    customPicker_->addSubview(line);
    view()->addSubview(customPicker_);
}

// ---- requests ----

void ClassDetailBoard::getCourseCharacter()
{
    // This request is not tracked, so its reply reaches handleSuccess with an empty subject and
    // storeLessons ignores it.
    ServerRequest::signedIn(this, kLessonsPath).field("courseId", dictSelCourse_["courseId"]).send(kTagLessons);
}

void ClassDetailBoard::getCourseCount(const Value& lessonId)
{
    auto request = ServerRequest::signedIn(this, kCountersPath)
                       .field("courseId", dictSelCourse_["courseId"])
                       .field("courseSchedId", lessonId)
                       .send(kTagCounters);
    // Tracked with the lesson id, so the reply can be checked against the lesson selected when it
    // arrives.
    track(request, kTagCounters, lessonId);
}

void ClassDetailBoard::getCourseVideo(const Value& lessonId)
{
    // Videos and files are not tracked; their popup shows whatever the reply holds, even after the
    // lesson has changed.
    ServerRequest::signedIn(this, kVideosPath)
        .field("courseId", dictSelCourse_["courseId"])
        .field("courseSchedId", lessonId)
        .send(kTagVideos);
}

void ClassDetailBoard::getCourseResource(const Value& lessonId)
{
    ServerRequest::signedIn(this, kFilesPath)
        .field("courseId", dictSelCourse_["courseId"])
        .field("courseSchedId", lessonId)
        .send(kTagFiles);
}

void ClassDetailBoard::didReloadCount(const Notice& notice) { getCourseCount(notice.object["courseSchedId"]); }

void ClassDetailBoard::track(const std::shared_ptr<FormRequest>& request, int tag, Value subject)
{
    pending_.track(request, tag, std::move(subject));
}

Value ClassDetailBoard::takeSubject(FormRequest& request) { return pending_.take(request); }

bool ClassDetailBoard::underway(int tag, const Value& noteId) const { return pending_.underway(tag, noteId); }

bool ClassDetailBoard::isSelectedLesson(const Value& lessonId) const
{
    // Both sides go through toInt, so the id in the request and in the selected record are
    // compared as numbers.
    return lessonId.toInt() == dictSelCourse_["id"].toInt();
}

// ---- the header ----

std::string ClassDetailBoard::lessonLabel(const Value& lesson)
{
    CourseSchedRecord record(lesson);
    return record.monthDay() + record.weekDay() + "第" + record.orderNumChar() + "节";
}

// Previous and next read only the list: without it they wait for it, past its ends they stay.
void ClassDetailBoard::stepLesson(int position)
{
    // The missing-list check comes first, so positions are tested only against a list that exists.
    if (!arrayCourseCharacters_.isArray())
        ToastCenter::shared().showMessage(kNoListTip);
    else if (position < 0)
        ToastCenter::shared().showMessage(kFirstTip);
    else if (position >= static_cast<int>(arrayCourseCharacters_.count()))
        ToastCenter::shared().showMessage(kLastTip);
    else
        selectLesson(position);
}

void ClassDetailBoard::selectLesson(int position)
{
    // Callers have already checked that the position lies within the list.
    dictSelCourse_ = arrayCourseCharacters_.at(static_cast<size_t>(position));
    selIndex_ = position;
    lbSelected_->setText(lessonLabel(dictSelCourse_));
    getCourseNote(dictSelCourse_["id"]);
    getCourseCount(dictSelCourse_["id"]);
    showStarInfo();
}

void ClassDetailBoard::choose()
{
    if (!arrayCourseCharacters_.isArray()) {
        ToastCenter::shared().showMessage(kNoListTip);
        return;
    }
    sendUISignal(HIDE());
    pickView_->reloadAllComponents();
    sendUISignal(PICKVIEW_SHOW());
    // selIndex_ may come from orderNum before the list arrived, so it is checked against the
    // wheel's row count before selecting.
    if (selIndex_ >= 0 && selIndex_ < pickView_->numberOfRows()) pickView_->selectRow(selIndex_, 0, true);
}

void ClassDetailBoard::slidePicker(bool in)
{
    double screenH = MainScreen::height();
    View& panel = *customPicker_;
    if (in) {
        // The list ignores touches while the panel is up and regains them only when the slide-out
        // finishes.
        myTableView->setUserInteractionEnabled(false);
        panel.setHidden(false);
        view()->bringSubviewToFront(&panel);
        // Sliding in moves the panel's top to screenH minus its height, so its bottom sits on the
        // screen's edge.
        Animation::run(Animation::kDefaultDuration, [&panel, screenH] { panel.setOrigin({0, screenH - panel.height()}); });
        return;
    }
    // The completion may run after this board is gone, so it holds only weak references and skips
    // whatever has been released.
    std::weak_ptr<View> weakPanel = customPicker_;
    std::weak_ptr<TableView> weakList = myTableView;
    Animation::run(
        Animation::kDefaultDuration, [&panel, screenH] { panel.setOrigin({0, screenH}); },
        [weakPanel, weakList](bool) {
            if (auto p = weakPanel.lock()) p->setHidden(true);
            if (auto l = weakList.lock()) l->setUserInteractionEnabled(true);
        });
}

int ClassDetailBoard::numberOfRows(PickerView&, int) { return static_cast<int>(arrayCourseCharacters_.count()); }

std::string ClassDetailBoard::titleForRow(PickerView&, int row, int)
{
    // The picker asks only for rows below numberOfRows, which is the list's count.
    return lessonLabel(arrayCourseCharacters_.at(static_cast<size_t>(row)));
}

void ClassDetailBoard::didSelectRow(PickerView&, int row, int)
{
    // Only a row inside the list changes the lesson.
    if (row >= 0 && row < static_cast<int>(arrayCourseCharacters_.count())) selectLesson(row);
}

// ---- counters ----

Label* ClassDetailBoard::lab(int i) const { return i == 0 ? lab1_.get() : i == 1 ? lab2_.get() : lab3_.get(); }

ImageView* ClassDetailBoard::counterImage(int i) const { return counterImages_[i].get(); }

void ClassDetailBoard::courseCountShow(const Value& counts)
{
    for (int i = 0; i < 3; ++i) {
        const Counter& c = kCounters[i];
        std::string number = counts[c.key].toText();
        Label& label = *lab(i);
        label.setText(c.format + number + c.suffix);
        // Each format prefix is two characters long, so the colored run starts at 2 and covers the
        // number's UTF-16 length; "15" colors positions 2 and 3.
        label.addRun({2, utf16Length(number), c.color, Font::system(10), false});
    }
}

void ClassDetailBoard::center(int tag)
{
    if (tag == 0) {
        getCourseVideo(dictSelCourse_["id"]);
    } else if (tag == 1) {
        getCourseResource(dictSelCourse_["id"]);
    } else if (!LoginStore::isTeacher()) {
        auto classmates = make<StudentListBoard>();
        classmates->setDictCourse(dictSelCourse_);
        if (BoardStack* s = stack()) s->push(classmates, true);
    } else {
        // For a teacher, tag 2 opens the roll call; tags 0 and 1 work the same for every role.
        openRollCall();
    }
}

void ClassDetailBoard::openRollCall()
{
    // The roll call opens only once the lesson's start has passed, judged by the main run loop's
    // wall clock.
    if (!CourseSchedRecord(dictSelCourse_).hasBegun(static_cast<std::time_t>(RunLoop::main().wallNow()))) {
        AlertBox::showMessage("课程未开始,暂时无法点名");
        return;
    }
    auto rollCall = make<CheckinBoard>();
    rollCall->setDictCourse(dictSelCourse_);
    if (BoardStack* s = stack()) s->push(rollCall, true);
}

// ---- replies ----

// Every reply: line breaks and tabs go first; an empty text, or one that is no JSON object,
// is "JSON解析失败"; a failed transfer the network alert; another status the server's message.
void ClassDetailBoard::handleRequest(FormRequest& request)
{
    if (request.failed()) {
        // Even a failed reply releases its subject, so pending_ keeps no entry for it.
        takeSubject(request);
        ReplyHandler::showNetworkAlert();
        return;
    }
    // A request that has neither failed nor succeeded is left alone, with its subject still
    // tracked.
    if (!request.succeeded()) return;
    std::string text = request.responseText();
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    ReplyHandler::Reply reply = ReplyHandler::read(request, text);
    // Any tip already showing is dismissed before this reply shows its own.
    ReplyHandler::dismissTip();
    if (text.empty() || reply.failed()) {
        takeSubject(request);
        ReplyHandler::showTip(ReplyHandler::Rules::FailureTip::Failure, "JSON解析失败");
    } else if (reply.succeeded()) {
        handleSuccess(request, reply);
    } else if (reply.outcome == ReplyHandler::Outcome::NoData) {
        handleNoData(request, reply.tag);
    } else {
        takeSubject(request);
        ReplyHandler::showTip(ReplyHandler::Rules::FailureTip::Message, reply.envelope.errorMessage());
    }
}

void ClassDetailBoard::handleSuccess(FormRequest& request, const ReplyHandler::Reply& reply)
{
    const Value& result = reply.envelope.result();
    // Taken before the switch, so every tag's entry is released, including tags that never read
    // it.
    Value subject = takeSubject(request);
    switch (reply.tag) {
    case kTagLessons: storeLessons(result); break;
    case kTagVideos:
    case kTagFiles: {
        bool video = reply.tag == kTagVideos;
        auto popup = LessonMediaHost::showPopup(*view(), belowBars(), result, video, false);
        (video ? videoPopupView_ : downloadPopupView_) = popup;
        break;
    }
    case kTagCounters:
        // A reply for a lesson the user has since left is dropped, so the counters never show
        // another lesson's numbers.
        if (isSelectedLesson(subject)) courseCountShow(result);
        break;
    case kTagNotes: showNotes(subject, result); break;
    case kTagDelete: noteDeleted(subject); break;
    case kTagComment: commentSent(); break;
    case kTagPraise: notePraised(subject); break;
    case kTagRating: rated(subject, result); break;
    default: break;
    }
}

void ClassDetailBoard::handleNoData(FormRequest& request, int tag)
{
    Value subject = takeSubject(request);
    // An empty reply for notes still replaces the list, so the previous lesson's notes do not stay
    // on screen.
    if (tag == kTagNotes) showNotes(subject, Value::array());
    if (tag == kTagVideos) ToastCenter::shared().showMessage("此讲暂时没有Lumenware");
    if (tag == kTagFiles) ToastCenter::shared().showMessage("此讲暂时没有课件可供下载");
}

void ClassDetailBoard::storeLessons(const Value& lessons)
{
    // A reply that is not an array becomes an empty array, so after the first reply the list
    // counts as loaded and stepping shows the first or last tip instead of the waiting one.
    arrayCourseCharacters_ = lessons.isArray() ? lessons : Value::array();
    // The avatar comes from the first lesson's teacherPicUrl, with the default image used until it
    // loads.
    if (arrayCourseCharacters_.count() > 0)
        setImageWithURL(*avatar_, arrayCourseCharacters_.at(0)["teacherPicUrl"].toText(), "default_avatar");
}
